// How fast the find bar's search is on a full pane: 64 MiB of 80-character CR LF lines, as
// Latin-1 (an ASCII answer) and as UTF-16 (an answer with one character past U+00FF a line).
// The next match is looked for from the start of the pane while the only one stands at its end,
// so each search reads the whole pane once: the worst a search can cost. Also how long a full
// count of a common word takes, which the find bar spreads over turns of the event loop.
//
// Then the pane a hostile server fills: 64 Mi characters of "a" in lines of 4,094, and the
// needles that make a search comparing at every place slow, "a" x 999 then "b" (a long partial
// match everywhere) and "b" then "a" x 999, run as the find bar runs them: a slice of the
// window's time after another, until the bar can say the match or "No match". Last, the count
// that follows a match, in lines that each end in "b" and so hold one.
//
//   bench_find [runs]      7 runs by default

#include "benchfigures.h"

#include "pane/panefinder.h"
#include "pane/panetext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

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

// Lines of 4,094 letters, as a hostile server sends them; in each the last one "b", if asked.
void fillHostile(PaneText &text, bool endsInB)
{
    const QString line = endsInB ? QString(4093, u'a') + QStringLiteral("b") : QString(4094, u'a');
    while (text.length() < PaneCharacters)
        text.appendLine(line);
}

struct SlicedRun
{
    double totalMs = 0;
    double longestSliceMs = 0;
    PaneFinder::Match match;
    qsizetype counted = 0;
};

// As the find bar runs a search: slices of PaneFinder::SliceTime, the search and then, for a
// match, its count.
SlicedRun runAsTheBar(PaneFinder &finder, qsizetype from, PaneFinder::Direction direction,
                      bool count)
{
    SlicedRun run;
    const Stopwatch whole;
    bool finding = true;
    bool counting = false;
    finder.startFind(from, direction);
    while (finding || counting) {
        const Stopwatch slice;
        const QDeadlineTimer deadline(PaneFinder::SliceTime);
        if (finding && finder.findUntil(deadline)) {
            finding = false;
            run.match = finder.foundMatch();
            counting = count && run.match.isValid();
            finder.restartCount(run.match.start);
        }
        if (counting && finder.countUntil(deadline))
            counting = false;
        run.longestSliceMs = qMax(run.longestSliceMs, slice.wallSeconds() * 1000);
    }
    run.totalMs = whole.wallSeconds() * 1000;
    run.counted = finder.counted();
    return run;
}

void benchHostile(int runs)
{
    PaneText text;
    text.setMemoryLimit(qint64(1024) * 1024 * 1024);
    fillHostile(text, false);
    std::printf("Hostile pane of %.0f Mi characters: \"a\" in lines of 4,094\n",
                text.length() / 1048576.0);
    PaneFinder finder(text);
    const QString ab = QString(999, u'a') + u'b';
    const QString ba = u'b' + QString(999, u'a');
    for (const auto &[needle, name] :
         {std::pair {ab, "\"a\" x 999 + \"b\""}, std::pair {ba, "\"b\" + \"a\" x 999"}}) {
        for (const auto direction :
             {PaneFinder::Direction::Forward, PaneFinder::Direction::Backward}) {
            for (const auto sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                finder.setNeedle(needle, sensitivity);
                std::vector<double> totals;
                std::vector<double> slices;
                for (int run = 0; run < runs; ++run) {
                    const bool forward = direction == PaneFinder::Direction::Forward;
                    const SlicedRun sliced =
                        runAsTheBar(finder, forward ? 0 : text.length(), direction, true);
                    totals.push_back(sliced.totalMs);
                    slices.push_back(sliced.longestSliceMs);
                    if (sliced.match.isValid())
                        std::printf("    a match was found at %lld\n",
                                    qlonglong(sliced.match.start));
                }
                const QByteArray figure =
                    QByteArray("    ") + name
                    + (direction == PaneFinder::Direction::Forward ? ", next match"
                                                                   : ", previous match")
                    + (sensitivity == Qt::CaseSensitive ? ", match case" : ", any case");
                reportSpread((figure + ": \"No match\"").constData(), spreadOf(totals), "ms", 1000);
                reportSpread((figure + ": longest slice").constData(), spreadOf(slices), "ms", 10);
            }
        }
    }

    text.clear();
    fillHostile(text, true);
    std::printf("The same lines, each ending in \"b\": a match in each\n");
    for (const auto sensitivity : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        finder.setNeedle(ab, sensitivity);
        std::vector<double> totals;
        std::vector<double> slices;
        qsizetype counted = 0;
        for (int run = 0; run < runs; ++run) {
            const SlicedRun sliced = runAsTheBar(finder, 0, PaneFinder::Direction::Forward, true);
            totals.push_back(sliced.totalMs);
            slices.push_back(sliced.longestSliceMs);
            counted = sliced.counted;
        }
        const QByteArray figure =
            QByteArray("    \"a\" x 999 + \"b\", next match and count")
            + (sensitivity == Qt::CaseSensitive ? ", match case" : ", any case");
        std::printf("%s: %lld matches\n", figure.constData(), qlonglong(counted));
        noteSpread((figure + ": whole count").constData(), spreadOf(totals), "ms");
        reportSpread((figure + ": longest slice").constData(), spreadOf(slices), "ms", 10);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;
    printLoad("at the start");
    benchPane(false, runs);
    benchPane(true, runs);
    benchHostile(runs);
    printLoad("at the end");
    return 0;
}
