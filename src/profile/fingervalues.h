#pragma once

#include "hosthistory.h"

#include <QString>
#include <QStringList>

// The profile, the reply served to callers and the host history slots: program-wide values
// that live from start-up to exit, shared by the main window and the setup dialog. The server
// holds a copy of the reply, which the window hands it whenever the reply is rebuilt.
struct FingerValues
{
    // One stored slot for each entry the history can hold.
    static constexpr int HostSlotCount = HostHistory::MaxEntries;

    QString realName;
    QString email;
    QString homepage;
    QString description; // may hold several lines separated by CR LF
    QString reply;       // what every caller is sent; never stored, built afresh at each start
    // The host history as stored, one host or an empty text per slot.
    QStringList hostSlots = QStringList(HostSlotCount, QString());
};
