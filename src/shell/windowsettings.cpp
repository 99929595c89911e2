#include "windowsettings.h"

#include "client/answerdecoder.h"
#include "client/watchstore.h"
#include "gui/windowplacement.h"
#include "platform/settingsstore.h"
#include "profile/hosthistory.h"
#include "profile/profilestore.h"
#include "server/serversettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdio>

WindowSettings::WindowSettings(SettingsStore &settingsStore) : store(settingsStore) {}

void WindowSettings::readProfile()
{
    readFingerValues(store, profile);
}

ViewState WindowSettings::view() const
{
    return readViewState(store);
}

bool WindowSettings::notifyWhenFingered() const
{
    return readServerSettings(store).notifyWhenFingered;
}

QList<WatchedQuery> WindowSettings::watches() const
{
    return readWatchList(store);
}

QStringList WindowSettings::write(const ViewState &view, const HostHistory &history,
                                  const QList<WatchedQuery> &watched, bool notifyWhenFingered)
{
    written = true;
    writeViewState(store, view);
    history.copyInto(profile.hostSlots);
    writeWatchList(store, watched);
    writeServerSettings(store, {notifyWhenFingered});
    return writeFingerValues(store, profile);
}

QString WindowSettings::notSavedText(const QStringList &failures)
{
    return tr("Your profile and host history could not be saved.") + QLatin1Char('\n')
           + failures.join(QLatin1Char('\n'));
}

// A path in it may hold controls: they go to the terminal in caret notation, line by line.
void WindowSettings::tellOnTerminal(const QStringList &failures)
{
    QStringList lines = tr("Finger Wumble: %1").arg(notSavedText(failures)).split(u'\n');
    for (QString &line : lines)
        line = visibleLine(line);
    const QByteArray text = (lines.join(u'\n') + u'\n').toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}

void WindowSettings::placeWindow(QWidget &window, const ViewState &view, QSize designed)
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas << screen->availableGeometry();
    // Wayland lets no program read or choose where its window stands.
    const bool placeable = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const WindowOpening opening =
        windowOpening(view, designed, window.minimumSize(), areas, placeable);
    if (!view.normalGeometry.isValid()) {
        centreOnScreen(&window, designed); // the designed size is the frame's
    } else if (opening.position) {
        window.setGeometry(QRect(*opening.position, opening.size));
    } else {
        window.resize(opening.size);
        centreOnScreen(&window);
    }
    if (opening.maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}
