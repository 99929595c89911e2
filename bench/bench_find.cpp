// How fast the find bar's search is on a full pane: 64 MiB of 80-character CR LF lines, as
// Latin-1 (an ASCII answer) and as UTF-16 (an answer with one character past U+00FF a line).
// The next match is looked for from the start of the pane while the only one stands at its end,
// so each search reads the whole pane once: the worst a search can cost. Also how long a full
// count of a common word takes, which the find bar spreads over turns of the event loop.
//
//   bench_find [runs]      7 runs by default

#include "benchfigures.h"

#include "pane/panefinder.h"
#include "pane/panetext.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr qsizetype PaneCharacters = qsizetype(64) * 1024 * 1024;

void fill(PaneText &text, bool wide)
{
    const QString filler = wide
                               ? QStringLiteral("The quick brown fox → jumps over the lazy dog. ")
                               : QStringLiteral("The quick brown fox -> jumps over the lazy dog. ");
    for (qint64 line = 0; text.length() < PaneCharacters - 200; ++line) {
        QString row = QString::number(line).rightJustified(10, u'0') + u' ' + filler;
        row = row.leftJustified(78, u'.', true);
        text.appendLine(row);
    }
    text.appendLine(QStringLiteral("the Needle at the end"));
}

void benchPane(bool wide, int runs)
{
    PaneText text;
    text.setMemoryLimit(qint64(1024) * 1024 * 1024);
    fill(text, wide);
    std::printf("%s pane of %.0f Mi characters\n", wide ? "UTF-16" : "Latin-1",
                text.length() / 1048576.0);
    PaneFinder finder(text);
    for (const auto sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        finder.setNeedle(QStringLiteral("Needle"), sensitivity);
        std::vector<double> times;
        for (int run = 0; run < runs; ++run) {
            const Stopwatch watch;
            const PaneFinder::Match match = finder.findForward(0);
            times.push_back(watch.wallSeconds() * 1000);
            if (match.start != text.length() - 19)
                std::printf("    the match was found at %lld\n", qlonglong(match.start));
        }
        reportSpread(sensitivity == Qt::CaseSensitive ? "    next match, whole pane, match case"
                                                      : "    next match, whole pane, any case",
                     spreadOf(times), "ms", 50);
    }
    finder.setNeedle(QStringLiteral("fox"), Qt::CaseInsensitive);
    std::vector<double> counts;
    for (int run = 0; run < runs; ++run) {
        const Stopwatch watch;
        finder.restartCount(-1);
        while (!finder.countSome(4 * 1024 * 1024)) {}
        counts.push_back(watch.wallSeconds());
    }
    noteSpread("    counting \"fox\" in every line, in slices of 4 Mi characters", spreadOf(counts),
               "s");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;
    printLoad("at the start");
    benchPane(false, runs);
    benchPane(true, runs);
    printLoad("at the end");
    return 0;
}
