#pragma once

#include "viewstate.h"

#include "client/watchedquery.h"
#include "profile/fingervalues.h"

#include <QCoreApplication>
#include <QList>
#include <QSize>
#include <QStringList>

class HostHistory;
class QWidget;
class SettingsStore;

// What the main window keeps in the settings store between runs: the profile and the host
// history's slots, how the window and its pane were left, the watches and Notify When Fingered.
// Read at the start; written once, on whichever way out comes first.
class WindowSettings
{
    Q_DECLARE_TR_FUNCTIONS(WindowSettings)

public:
    explicit WindowSettings(SettingsStore &store);

    // The profile and the slots as read by readProfile(), and as the window and the setup dialog
    // change them.
    FingerValues &values() { return profile; }
    void readProfile();
    ViewState view() const;
    bool notifyWhenFingered() const;
    QList<WatchedQuery> watches() const;

    // Writes them all; the reasons they could not be written, empty when they could.
    QStringList write(const ViewState &view, const HostHistory &history,
                      const QList<WatchedQuery> &watches, bool notifyWhenFingered);
    bool isWritten() const { return written; }

    // What a box says about the reasons write() gave.
    static QString notSavedText(const QStringList &failures);
    // The same on standard error, for an end nobody sees.
    static void tellOnTerminal(const QStringList &failures);

    // The first start opens the window at its designed size, frame included, centred; later
    // ones as the user left it.
    static void placeWindow(QWidget &window, const ViewState &view, QSize designed);

private:
    SettingsStore &store;
    FingerValues profile;
    bool written = false;
};
