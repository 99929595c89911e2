// Saving a 64 MiB output pane as a log, beside a plain write of the same bytes.
#include "export/logfile.h"
#include "export/logwriter.h"
#include "export/savelog.h"
#include "gui/busystate.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <unistd.h>

namespace {

class IdleBusyState final : public BusyState
{
public:
    bool isBusy() const override { return busy; }
    void setBusy(bool on) override { busy = on; }
    bool busy = false;
};

QString paneOf(qsizetype bytes)
{
    const QString line = QStringLiteral("Login: someone        Name: Some One         "
                                        "Directory: /home/someone    Shell: /bin/sh\r\n");
    QString pane;
    pane.reserve(bytes);
    while (pane.size() + line.size() <= bytes)
        pane += line;
    return pane;
}

double plainWriteSeconds(const QString &path, const QByteArray &bytes, bool sync)
{
    QElapsedTimer clock;
    clock.start();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return -1;
    file.flush();
    if (sync)
        fdatasync(file.handle());
    file.close();
    return clock.nsecsElapsed() / 1e9;
}

struct SaveFigures
{
    double seconds = -1;      // from the start of the save until its end reached the loop
    double longestPause = -1; // the longest time the GUI thread went without handling a timer
    int failures = 0;         // reported by the write
};

// Saves through the program's own path and runs the event loop meanwhile, as the window does,
// with a ticking timer that shows how long the GUI thread was ever kept from its events.
SaveFigures saveWhileTicking(const QString &path, const QStringList &buffer, BusyState &busy)
{
    SaveFigures figures;
    QEventLoop loop;
    QTimer ticks;
    ticks.setInterval(1);
    QElapsedTimer clock, sinceTick;
    qint64 longest = 0;
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        longest = std::max(longest, sinceTick.nsecsElapsed());
        sinceTick.start();
    });
    clock.start();
    sinceTick.start();
    RunningLogWrite running;
    LogWriter *writer = saveFileAs(nullptr, running, path, buffer, busy);
    if (!writer)
        return figures;
    QObject::connect(writer, &LogWriter::failed, &loop, [&figures] { ++figures.failures; });
    QObject::connect(writer, &LogWriter::finished, &loop, [&] {
        figures.seconds = clock.nsecsElapsed() / 1e9;
        loop.quit();
    });
    ticks.start();
    loop.exec();
    longest = std::max(longest, sinceTick.nsecsElapsed());
    figures.longestPause = longest / 1e9;
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString pane = paneOf(64 * 1024 * 1024);
    const QStringList buffer = LogFile::saveBuffer(QStringLiteral("13/12/26 20:00:00 UTC"), pane);
    QByteArray bytes;
    for (const QString &piece : buffer)
        bytes += piece.toUtf8();
    bytes += "\r\n";

    IdleBusyState busy;
    int failures = 0;
    const int rounds = 5;
    double save = 1e9, pause = 0, direct = 1e9, plain = 1e9, plainSynced = 1e9;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!LogFile::write(dir.filePath(QStringLiteral("direct.txt")), buffer, nullptr))
            return 1;
        direct = std::min(direct, clock.nsecsElapsed() / 1e9);
        const SaveFigures figures =
            saveWhileTicking(dir.filePath(QStringLiteral("log.txt")), buffer, busy);
        if (figures.seconds < 0)
            return 1;
        failures += figures.failures;
        save = std::min(save, figures.seconds);
        pause = std::max(pause, figures.longestPause);
        plain = std::min(
            plain, plainWriteSeconds(dir.filePath(QStringLiteral("plain.txt")), bytes, false));
        plainSynced =
            std::min(plainSynced,
                     plainWriteSeconds(dir.filePath(QStringLiteral("synced.txt")), bytes, true));
    }
    QFile saved(dir.filePath(QStringLiteral("log.txt")));
    saved.open(QIODevice::ReadOnly);
    const bool same = saved.readAll() == bytes;

    std::printf("save 64 MiB pane as log: %.3f s (best of %d; file %s, %d failures reported)\n",
                save, rounds, same ? "matches" : "DIFFERS", failures);
    std::printf("the same write on the calling thread, no event loop: %.3f s\n", direct);
    std::printf("plain write of the same %lld bytes: %.3f s; with fdatasync: %.3f s\n",
                static_cast<long long>(bytes.size()), plain, plainSynced);
    std::printf("figure %.3f s, target within 2x of plain write (%.3f s), ratio %.2fx: %s\n", save,
                2 * plain, save / plain, save <= 2 * plain ? "met" : "MISSED");
    // The save syncs the new file to disk before it replaces the old one; so does this one.
    std::printf("against the plain write with fdatasync (%.3f s), ratio %.2fx: %s\n", plainSynced,
                save / plainSynced, save <= 2 * plainSynced ? "met" : "MISSED");
    // The GUI thread only starts the write and takes its end; the window stays responsive.
    const double pauseTarget = 0.05;
    std::printf("longest GUI thread pause during the saves: %.1f ms (worst of %d), target under "
                "%.0f ms, ratio %.2fx: %s\n",
                pause * 1e3, rounds, pauseTarget * 1e3, pause / pauseTarget,
                pause <= pauseTarget ? "met" : "MISSED");
    return same && failures == 0 ? 0 : 1;
}
