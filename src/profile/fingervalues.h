#pragma once

#include <QString>
#include <QStringList>

// The profile, the reply served to callers and the host history slots: program-wide values
// that live from start-up to exit, shared by the main window, the server and the setup dialog.
struct FingerValues
{
    static constexpr int HostSlotCount = 20;

    QString UserRealName;
    QString UserEmail;
    QString UserHomepage;
    QString UserDescription; // may hold several lines separated by CR LF
    QString FingerInfo;      // the reply; never stored, built afresh at each start
    QStringList HostList = QStringList(HostSlotCount, QString());
};
