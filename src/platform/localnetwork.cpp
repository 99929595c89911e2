#include "localnetwork.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QSysInfo>

#include <sys/resource.h>

#include <algorithm>

static QString firstExternalIPv4Address()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address.toString();
        }
    }
    return QString();
}

// The open-file limit bounds the sockets this process can hold; the start-up line shows it as a
// 16-bit number, so it is clamped to what that can hold.
static double openFileLimit()
{
    constexpr double largest = 32767;
    rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return largest;
    return std::min(static_cast<double>(limit.rlim_cur), largest);
}

LocalNetworkDetails readLocalNetworkDetails()
{
    LocalNetworkDetails details;
    details.address = firstExternalIPv4Address();
    details.hostName = QHostInfo::localHostName();
    // Shown in a start-up line of the pane, which is the log: the same in every language.
    details.stackDescription = QStringLiteral("Qt %1 sockets on %2 %3")
                                   .arg(QString::fromLatin1(qVersion()), QSysInfo::kernelType(),
                                        QSysInfo::kernelVersion());
    details.maxSockets = openFileLimit();
    return details;
}
