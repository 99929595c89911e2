// A flood of finger callers against the output pane's memory bound: ten million caller log lines,
// most of them with IPv6 addresses (the longest lines a caller leaves), go through the pane's
// insertLineAtEnd into a shown pane, a thousand between two turns of the event loop, as the
// window logs callers. The server itself answers about 17,500 callers a second here, so ten
// million through sockets would take ten minutes of both processors; the pane is where the
// memory of a flood goes, so this drives the pane directly.
//
// Prints, for each million, the insert rate, the resident memory and what the pane holds; then
// the targets: resident memory stays under the pane's bound plus a fixed margin, and the insert
// rate once the pane is full and dropping is no lower than while it was filling.
//
//   bench_flood [millions]       10 by default

#include "benchfigures.h"

#include "pane/outputpane.h"
#include "server/callerlog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <vector>

namespace {

constexpr int Batch = 1000;
constexpr int PerMillion = 1000000;
constexpr double MiB = 1024.0 * 1024.0;
// What the program may take beyond the pane's bound: the chunks kept ready, the line being
// written, the view and the heap's slack.
constexpr double MarginMiB = 48;

// Callers as a flood brings them: two in three from IPv6 addresses, spread over many networks.
std::vector<QString> callerLines()
{
    std::vector<QString> lines;
    lines.reserve(65536);
    for (int i = 0; i < 65536; ++i) {
        const QString address = i % 3 ? QStringLiteral("2001:db8:%1:%2::%3:%4")
                                            .arg(i % 4093, 0, 16)
                                            .arg(i % 61, 0, 16)
                                            .arg(i % 7919, 0, 16)
                                            .arg(i, 0, 16)
                                      : QStringLiteral("198.51.%1.%2").arg(i % 256).arg(i / 256);
        lines.push_back(callerLogLine(QString(), address));
    }
    return lines;
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    const int millions = argc > 1 ? qMax(2, std::atoi(argv[1])) : 10;

    const std::vector<QString> lines = callerLines();
    OutputPane pane;
    pane.resize(800, 600);
    pane.show();
    {
        QEventLoop settle;
        QTimer::singleShot(50, &settle, &QEventLoop::quit);
        settle.exec();
    }
    const double boundMiB = double(pane.paneText().memoryLimit()) / MiB;
    printLoad("at the start");
    std::printf("%d million caller log lines into a shown pane bounded at %.0f MiB, %d lines "
                "between two turns of the event loop\n\n",
                millions, boundMiB, Batch);
    std::printf("%8s %12s %14s %14s %14s %16s\n", "million", "lines/s", "resident MiB",
                "pane text MiB", "pane MiB", "lines dropped");

    const long long residentBefore = residentBytes();
    resetPeakResident();
    std::vector<double> rates;
    double highestResident = 0;
    long long logged = 0;
    QElapsedTimer segment;
    QEventLoop loop;
    QTimer feeder;
    feeder.setInterval(0);
    QObject::connect(&feeder, &QTimer::timeout, &loop, [&] {
        for (int i = 0; i < Batch; ++i, ++logged)
            pane.insertLineAtEnd(lines[size_t(logged) & (lines.size() - 1)]);
        if (logged % PerMillion != 0)
            return;
        const double seconds = segment.nsecsElapsed() / 1e9;
        rates.push_back(PerMillion / seconds);
        const double resident = double(residentBytes() - residentBefore) / MiB;
        highestResident = qMax(highestResident, resident);
        const PaneText &text = pane.paneText();
        std::printf("%8lld %12.0f %14.1f %14.1f %14.1f %16lld\n", logged / PerMillion, rates.back(),
                    resident, double(text.length()) * 2 / MiB, double(text.memoryBytes()) / MiB,
                    qlonglong(text.droppedLines()));
        std::fflush(stdout);
        if (logged >= qint64(millions) * PerMillion) {
            feeder.stop();
            loop.quit();
        }
        segment.start();
    });
    segment.start();
    feeder.start();
    loop.exec();

    const double peak = double(peakResidentBytes() - residentBefore) / MiB;
    const size_t half = rates.size() / 2;
    const Spread filling = spreadOf({rates.begin(), rates.begin() + qsizetype(half)});
    const Spread full = spreadOf({rates.begin() + qsizetype(half), rates.end()});
    std::printf("\n");
    report("resident memory growth, most after any million", highestResident, "MiB",
           boundMiB + MarginMiB);
    report("peak resident memory growth (high-water mark)", peak, "MiB", boundMiB + MarginMiB);
    noteSpread("insert rate, first half (lines/s)", filling, "");
    noteSpread("insert rate, second half, pane full and dropping", full, "");
    report("insert rate, second half / first half, medians", full.median / filling.median, "x", 0.8,
           true);
    const QString first = pane.paneText().substring(0, pane.paneText().lineLength(0));
    std::printf("first line of the pane: %s\n", qPrintable(first));
    printLoad("at the end");
    return 0;
}
