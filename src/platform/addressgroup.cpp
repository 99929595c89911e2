#include "addressgroup.h"

#include <QAbstractSocket>
#include <QtEndian>

#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

constexpr int PrefixBytes = 8; // an IPv6 /64

} // namespace

AddressGroup AddressGroup::of(const QHostAddress &address)
{
    AddressGroup group;
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4); // also unwraps ::ffff:a.b.c.d
    if (isIpv4) {
        const quint32 bigEndian = qToBigEndian(ipv4);
        group.key = QByteArray(reinterpret_cast<const char *>(&bigEndian), sizeof bigEndian);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        group.key = QByteArray(reinterpret_cast<const char *>(bytes.c), PrefixBytes);
    }
    return group;
}

AddressGroup AddressGroup::ofPeer(qintptr descriptor)
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&storage), &length) != 0)
        return {};
    return of(QHostAddress(reinterpret_cast<const sockaddr *>(&storage)));
}

QString AddressGroup::toString() const
{
    if (key.size() == 4) {
        quint32 bigEndian = 0;
        std::memcpy(&bigEndian, key.constData(), sizeof bigEndian);
        return QHostAddress(qFromBigEndian(bigEndian)).toString();
    }
    if (key.size() == PrefixBytes) {
        Q_IPV6ADDR bytes {};
        std::memcpy(bytes.c, key.constData(), PrefixBytes);
        return QHostAddress(bytes).toString() + QLatin1String("/64");
    }
    return {};
}
