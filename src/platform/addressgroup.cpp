/*
 * Reduces an address to key bytes in network order and turns them back into text, the key's length
 * alone telling IPv4 (4), IPv6 (8) and no address (0) apart.
 */
#include "addressgroup.h"

#include "socketaddress.h"

#include <QAbstractSocket>
#include <QtEndian>

#include <cstring>

namespace {

constexpr int PrefixBytes = 8; // an IPv6 /64

} // namespace

AddressGroup AddressGroup::of(const QHostAddress &address)
{
    AddressGroup group;
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4); // also unwraps ::ffff:a.b.c.d
    // Must come before the protocol test: a mapped address is IPv6 too, and its first 8 bytes are
    // zero, so all mapped callers would share one group.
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
    return of(socketaddress::peerOf(int(descriptor)));
}

QString AddressGroup::toString() const
{
    if (key.size() == 4) {
        quint32 bigEndian = 0;
        std::memcpy(&bigEndian, key.constData(), sizeof bigEndian);
        return QHostAddress(qFromBigEndian(bigEndian)).toString();
    }
    if (key.size() == PrefixBytes) {
        // Zeroed because the key fills only the first half: 2001:db8:1:2:3:4:5:6 comes out as
        // 2001:db8:1:2::/64.
        Q_IPV6ADDR bytes {};
        std::memcpy(bytes.c, key.constData(), PrefixBytes);
        return QHostAddress(bytes).toString() + QLatin1String("/64");
    }
    return {};
}
