// The exit of a window whose profile holds a 50 MB description, ended by SIGTERM as a logout
// ends it: from the signal until the program may leave its event loop, settings stored.
#include "countingboxes.h"

#include "shell/application.h"
#include "shell/fingerwindow.h"

#include "gui/clipboard.h"
#include "platform/settingsstore.h"
#include "platform/terminationsignals.h"
#include "profile/fingervalues.h"
#include "profile/profilestore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>

namespace {

// Processor time of the whole program: on a machine shared with other work the wall clock
// shows the others' load as much as ours.
double processorSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec / 1e9;
}

QString descriptionOf(qsizetype characters)
{
    const QString line = QStringLiteral("I keep a plan file here; fingering me shows it all, "
                                        "as it was in the old days.  \r\n");
    QString text;
    text.reserve(characters);
    while (text.size() + line.size() <= characters)
        text += line;
    return text;
}

struct ExitFigures
{
    double startSeconds = -1;  // the window's start, which reads the settings file
    double exitSeconds = -1;   // from SIGTERM until the program may leave its loop
    double exitProcessor = -1; // processor time of the same
    int exitCode = -1;
    int boxes = 0;
};

// Starts a window on the settings file, lets `change` alter what it will store, then raises
// SIGTERM and measures how long the unattended exit takes.
template<typename Change>
ExitFigures exitOnce(const QString &file, Change change)
{
    ExitFigures figures;
    CountingBoxes boxes;
    QSettingsStore settings(file);
    SystemClipboard clipboard;
    ShellServices services;
    services.messageBoxes = &boxes;
    services.settings = &settings;
    services.clipboard = &clipboard;
    services.listenAddress = QHostAddress::LocalHost;
    services.listenPort = 0;

    QElapsedTimer clock;
    clock.start();
    FingerWindow window(services);
    window.start();
    figures.startSeconds = clock.nsecsElapsed() / 1e9;
    change(window.fingerValues());

    QEventLoop loop;
    TerminationSignals termination;
    double processorAtSignal = 0;
    endOnTerminationSignals(termination, window, [&](int code) {
        figures.exitSeconds = clock.nsecsElapsed() / 1e9;
        figures.exitProcessor = processorSeconds() - processorAtSignal;
        figures.exitCode = code;
        loop.quit();
    });
    clock.start();
    processorAtSignal = processorSeconds();
    ::raise(SIGTERM);
    loop.exec();
    figures.boxes = boxes.shown;
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Finger Wumble.conf"));
    FingerValues values;
    values.realName = QStringLiteral("Ann Example");
    values.email = QStringLiteral("ann@example.org");
    values.description = descriptionOf(50 * 1000 * 1000);
    for (int slot = 0; slot < FingerValues::HostSlotCount; ++slot)
        values.hostSlots[slot] = QStringLiteral("host%1.example.org").arg(slot);
    {
        QSettingsStore store(file);
        if (!writeFingerValues(store, values).isEmpty())
            return 1;
    }
    std::printf("settings file: %.1f MB, description %lld characters\n",
                QFileInfo(file).size() / 1e6, qlonglong(values.description.size()));

    const int rounds = 3;
    double unchanged = 1e9, changed = 1e9, changedProcessor = 1e9, start = 1e9;
    int boxes = 0;
    for (int i = 0; i < rounds; ++i) {
        const ExitFigures same = exitOnce(file, [](FingerValues &) {});
        const ExitFigures other = exitOnce(file, [i](FingerValues &profile) {
            profile.realName = QStringLiteral("Ann Example %1").arg(i);
        });
        if (same.exitCode != 0 || other.exitCode != 0)
            return 1;
        unchanged = std::min(unchanged, same.exitSeconds);
        changed = std::min(changed, other.exitSeconds);
        changedProcessor = std::min(changedProcessor, other.exitProcessor);
        start = std::min({start, same.startSeconds, other.startSeconds});
        boxes += same.boxes + other.boxes;
    }
    QSettings check(file, QSettings::IniFormat);
    const bool stored =
        check.value(QStringLiteral("Finger/Real Name")).toString()
            == QStringLiteral("Ann Example %1").arg(rounds - 1)
        && check.value(QStringLiteral("Finger/General Description")).toString().size()
               == values.description.size();

    std::printf("start (reads the file):              %.3f s\n", start);
    std::printf("exit by SIGTERM, nothing changed:    %.3f s (target 2 s)\n", unchanged);
    std::printf("exit by SIGTERM, the name changed:   %.3f s (target 2 s), %.3f s of processor "
                "time; one write of the whole file\n",
                changed, changedProcessor);
    std::printf("message boxes shown: %d, file as stored: %s\n", boxes, stored ? "yes" : "NO");
    std::printf("target under 2 s: %s by the wall clock, %s by processor time (a loaded "
                "machine stretches the wall clock)\n",
                changed < 2 ? "met" : "missed", changedProcessor < 2 ? "met" : "missed");
    return stored && boxes == 0 ? 0 : 1;
}
