/*
 * Builds the pane's fixed opening lines from the local network details, with the loopback address
 * standing in for a blank one.
 */
#include "startuplines.h"

#include "platform/localnetwork.h"
#include "platform/trimblanks.h"

#include <QtGlobal>

#include <cmath>

QStringList clientStartLines(const LocalNetworkDetails &local)
{
    // Trimming serves this test alone: an address that is not blank is shown as it came, outer
    // blanks included.
    const bool blank = trimBlanks(local.address).isEmpty();
    // Shown as a 16-bit whole number, rounded half to even.
    const auto maxSockets =
        static_cast<qint16>(std::lrint(qBound(-32768.0, local.maxSockets, 32767.0)));
    return {
        QStringLiteral("Local Address: %1")
            .arg(blank ? QStringLiteral("127.0.0.1") : local.address),
        QStringLiteral("Local Hostname: %1").arg(local.hostName),
        QStringLiteral("Winsock: %1").arg(local.stackDescription),
        QStringLiteral("Max Sockets Available: %1").arg(QString::number(maxSockets)),
        QString(),
        QStringLiteral("Finger Client Ready!"),
    };
}
