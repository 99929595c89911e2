// How long the comparison of two watched answers takes, and how much memory it needs, at the
// largest a watched answer may be (1 Mi characters): it runs on the window's thread each time a
// watched answer changed. Lines of 16 bytes, so the answer has as many lines as it can well
// have; the later answer changes a few lines, one line in 64, or every line. The search gives
// up on the shortest script past its bounds, so each case has the same target.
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

void bench(const char *figure, int changeEvery, int runs)
{
    const AnswerLines before(answer(changeEvery, false));
    const AnswerLines after(answer(changeEvery, true));
    std::vector<double> times;
    long long peak = 0;
    qsizetype marked = 0;
    for (int run = 0; run < runs; ++run) {
        resetPeakResident();
        const long long base = residentBytes();
        const Stopwatch watch;
        const QList<MarkedLine> lines = LineComparison::compare(before, after);
        const QString block =
            changedBlock(QStringLiteral("bob@example.org"), QDateTime::currentDateTime(), lines);
        times.push_back(watch.wallSeconds() * 1000);
        peak = qMax(peak, peakResidentBytes() - base);
        marked = lines.size();
        Q_UNUSED(block);
    }
    std::printf("%s: %lld lines, %lld in the block\n", figure, qlonglong(before.count()),
                qlonglong(marked));
    reportSpread("    comparison and block", spreadOf(times), "ms", 250);
    report("    memory beyond the two answers", double(peak) / 1048576.0, "MiB", 64);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 7;
    printLoad("at the start");
    bench("three lines changed", 30000, runs);
    bench("one line in 64 changed", 64, runs);
    bench("every line changed", 1, runs);
    printLoad("at the end");
    return 0;
}
