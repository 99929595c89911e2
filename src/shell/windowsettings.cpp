/*
 * Moves the window's kept state between memory and one settings store, and opens the window from
 * it. The finger values are held in a member from readProfile() until a write, while the view, the
 * watches and the notify choice are read from the store at each call. store() writes every time;
 * storeUnattended() does so only when no write has gone before.
 */
#include "windowsettings.h"

#include "client/visibletext.h"
#include "client/watchstore.h"
#include "gui/messageboxes.h"
#include "gui/windowplacement.h"
#include "platform/settingsstore.h"
#include "profile/hosthistory.h"
#include "profile/profilestore.h"
#include "server/serversettings.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cstdio>

namespace {

QString notSavedText(const QStringList &failures)
{
    return WindowSettings::tr("Your profile and host history could not be saved.")
           + QLatin1Char('\n') + failures.join(QLatin1Char('\n'));
}

} // namespace

WindowSettings::WindowSettings(SettingsStore &settingsStore, MessageBoxes &messageBoxes)
    : storage(settingsStore), boxes(messageBoxes)
{}

void WindowSettings::readProfile()
{
    // Has to run before any write: write() saves this member whole, whatever it holds.
    readFingerValues(storage, profile);
}

ViewState WindowSettings::view() const
{
    return readViewState(storage);
}

bool WindowSettings::notifyWhenFingered() const
{
    return readServerSettings(storage).notifyWhenFingered;
}

QList<WatchedQuery> WindowSettings::watches() const
{
    return readWatchList(storage);
}

QStringList WindowSettings::write(const Kept &kept)
{
    // Marks that a write was tried, not that it succeeded: after a failure told in a box,
    // storeUnattended() neither tries nor reports again.
    written = true;
    writeViewState(storage, kept.view);
    // The slots are saved as part of the profile, so the history goes in before
    // writeFingerValues() below.
    kept.history.copyInto(profile.hostSlots);
    writeWatchList(storage, kept.watches);
    writeServerSettings(storage, {kept.notifyWhenFingered});
    return writeFingerValues(storage, profile);
}

void WindowSettings::store(const Kept &kept, QWidget &window)
{
    const QStringList failures = write(kept);
    if (!failures.isEmpty())
        boxes.show(&window, notSavedText(failures), BoxStyle::Warning, applicationTitle());
}

bool WindowSettings::storeUnattended(const Kept &kept)
{
    if (written)
        return true;
    const QStringList failures = write(kept);
    if (failures.isEmpty())
        return true;
    // A path in it may hold controls: they go to the terminal in caret notation, line by line.
    QStringList lines = tr("Finger Wumble: %1").arg(notSavedText(failures)).split(u'\n');
    for (QString &line : lines)
        line = visibleLine(line);
    const QByteArray text = (lines.join(u'\n') + u'\n').toLocal8Bit();
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
    return false;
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
    // A default-made QRect is not valid, so a view without a saved rectangle comes here, and the
    // size and position worked out above go unused.
    if (!view.normalGeometry.isValid()) {
        centreOnScreen(&window, designed); // the designed size is the frame's
    } else if (opening.position) {
        window.setGeometry(QRect(*opening.position, opening.size));
    } else {
        // Resized first, so that centring follows the size the window is to have.
        window.resize(opening.size);
        centreOnScreen(&window);
    }
    // Added last, on top of the other state flags, so the geometry set above is what the window
    // returns to when it is no longer maximized.
    if (opening.maximized)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}
