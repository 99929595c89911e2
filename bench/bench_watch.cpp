// How long the comparison of two watched answers takes, and how much memory it needs, at the
// largest a watched answer may be (1 Mi characters): it runs on the window's thread each time a
// watched answer changed, from the bytes of both answers to the block. Lines of 16 bytes, as a
// long listing has them; the later answer changes a few lines, one line in 64, or every line.
// Then lines of 2 bytes, and line feeds alone, the most lines an answer can have; last, lines
// each in a colour, every one changed. The search gives up on the shortest script past its
// bounds, so each case has the same target; so does the block with Show Colours on.
//
//   bench_watch [runs]      7 runs by default

#include "benchfigures.h"

#include "client/changedblock.h"
#include "client/linecomparison.h"
#include "client/planwatcher.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

namespace {

QByteArray answer(int changeEvery, bool changed)
{
    QByteArray text;
    text.reserve(PlanWatcher::AnswerLimit);
    for (int line = 0; text.size() + 16 <= PlanWatcher::AnswerLimit; ++line) {
        const bool differs = changed && changeEvery > 0 && line % changeEvery == 0;
        text += (differs ? "changed " : "line    ")
                + QByteArray::number(line % 99991).rightJustified(6, '0') + "\r\n";
    }
    return text;
}

// A letter and a line feed a line; a changed line has its letter in upper case.
QByteArray shortLines(int changeEvery, bool changed)
{
    QByteArray text(PlanWatcher::AnswerLimit, '\n');
    for (qsizetype at = 0, line = 0; at < text.size(); at += 2, ++line) {
        const bool differs = changed && line % changeEvery == 0;
        text[at] = char((differs ? 'A' : 'a') + line % 26);
    }
    return text;
}

// Each line in a colour of its own, as a colourful plan has them; a changed line has other words.
QByteArray colouredLines(bool changed)
{
    QByteArray text;
    text.reserve(PlanWatcher::AnswerLimit);
    for (int line = 0; text.size() + 26 <= PlanWatcher::AnswerLimit; ++line) {
        text += "\x1b[3" + QByteArray::number(1 + line % 7) + 'm'
                + (changed ? "changed " : "line    ")
                + QByteArray::number(line % 99991).rightJustified(6, '0') + "\x1b[0m\r\n";
    }
    return text;
}

// Line feeds alone, the most lines an answer can have; three of them get a letter.
QByteArray blankLines(bool changed)
{
    QByteArray text(PlanWatcher::AnswerLimit, '\n');
    if (changed) {
        for (const qsizetype at : {qsizetype(100), text.size() / 2, text.size() - 100})
            text[at] = 'x';
    }
    return text;
}

void bench(const char *figure, const QByteArray &beforeBytes, const QByteArray &afterBytes,
           int runs)
{
    std::vector<double> times[2];
    long long peak = 0;
    qsizetype marked = 0;
    for (int run = 0; run < runs; ++run) {
        // Without colours and with them, as Show Colours has it.
        for (const bool colours : {false, true}) {
            resetPeakResident();
            const long long base = residentBytes();
            const Stopwatch watch;
            const ArrivedText block =
                changedBlock(QStringLiteral("bob@example.org"), QDateTime::currentDateTime(),
                             AnswerLines(beforeBytes), AnswerLines(afterBytes), colours);
            times[colours].push_back(watch.wallSeconds() * 1000);
            peak = qMax(peak, peakResidentBytes() - base);
            marked = block.toString().count(u'\n');
        }
    }
    std::printf("%s: %lld lines, %lld in the block\n", figure,
                qlonglong(AnswerLines(beforeBytes).count()), qlonglong(marked));
    reportSpread("    comparison and block", spreadOf(times[0]), "ms", 250);
    reportSpread("    the same, Show Colours on", spreadOf(times[1]), "ms", 250);
    report("    memory beyond the two answers", double(peak) / 1048576.0, "MiB", 64);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;
    printLoad("at the start");
    for (const auto &[figure, changeEvery] : {std::pair {"three lines changed", 30000},
                                              {"one line in 64 changed", 64},
                                              {"every line changed", 1}})
        bench(figure, answer(changeEvery, false), answer(changeEvery, true), runs);
    bench("lines of 2 bytes, three lines changed", shortLines(200000, false),
          shortLines(200000, true), runs);
    bench("blank lines, three lines changed", blankLines(false), blankLines(true), runs);
    bench("coloured lines, every line changed", colouredLines(false), colouredLines(true), runs);
    printLoad("at the end");
    return 0;
}
