#pragma once

#include "client/watchedquery.h"
#include "profile/fingervalues.h"
#include "profile/viewstate.h"

#include <QCoreApplication>
#include <QList>
#include <QSize>
#include <QStringList>

class HostHistory;
class MessageBoxes;
class QWidget;
class SettingsStore;

// What the main window keeps in the settings store between runs: the profile and the host
// history's slots, how the window and its pane were left, the watches and Notify When Fingered.
// Read at the start; written on whichever way out comes first, and a failure said: in a box over
// the window, or on standard error for an end nobody sees.
class WindowSettings
{
    Q_DECLARE_TR_FUNCTIONS(WindowSettings)

public:
    // What the window keeps, as it stands when it is written.
    struct Kept
    {
        ViewState view;
        const HostHistory &history;
        QList<WatchedQuery> watches;
        bool notifyWhenFingered = false;
    };

    WindowSettings(SettingsStore &settingsStore, MessageBoxes &messageBoxes);

    // The profile and the slots as read by readProfile(), and as the window and the setup dialog
    // change them.
    FingerValues &values() { return profile; }
    void readProfile();
    ViewState view() const;
    bool notifyWhenFingered() const;
    QList<WatchedQuery> watches() const;

    // Writes them all; a failure is said in a box over the window.
    void store(const Kept &kept, QWidget &window);
    // The same, unless they are written already, for an end nobody sees: a failure goes to
    // standard error. False when they could not be written.
    bool storeUnattended(const Kept &kept);
    bool isWritten() const { return written; }

    // The first start opens the window at its designed size, frame included, centred; later
    // ones as the user left it.
    static void placeWindow(QWidget &window, const ViewState &view, QSize designed);

private:
    // The reasons they could not be written, empty when they could.
    QStringList write(const Kept &kept);

    SettingsStore &storage;
    MessageBoxes &boxes;
    FingerValues profile;
    bool written = false;
};
