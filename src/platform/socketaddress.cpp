/*
 * Converts between Qt's host addresses and the system's socket address structures. One function
 * fills a structure from an address and port; the other asks the system for a descriptor's peer,
 * with a second way for when the usual query fails.
 */
#include "socketaddress.h"

#include <QHostAddress>

#include <cstring>

#include <net/if.h>
#include <netinet/in.h>

namespace socketaddress {

socklen_t toSockaddr(const QHostAddress &address, quint16 port, sockaddr_storage &storage)
{
    storage = {};
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *ipv4 = reinterpret_cast<sockaddr_in *>(&storage);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(port);
        ipv4->sin_addr.s_addr = htonl(address.toIPv4Address());
        return sizeof(sockaddr_in);
    }
    auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&storage);
    ipv6->sin6_family = AF_INET6;
    ipv6->sin6_port = htons(port);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    // The bytes are already in network order, so they are copied as they are, unlike the port.
    std::memcpy(&ipv6->sin6_addr, bytes.c, sizeof bytes.c);
    const QString scope = address.scopeId();
    if (!scope.isEmpty()) {
        bool numeric = false;
        ipv6->sin6_scope_id = scope.toUInt(&numeric);
        // A scope of "2" is used as the number 2; "lo" does not parse and is looked up as an
        // interface name.
        if (!numeric)
            ipv6->sin6_scope_id = if_nametoindex(scope.toLocal8Bit().constData());
    }
    return sizeof(sockaddr_in6);
}

QHostAddress peerOf(int descriptor)
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (::getpeername(descriptor, reinterpret_cast<sockaddr *>(&storage), &length) != 0) {
        // SO_PEERNAME takes exactly the size of an address of the socket's own family.
        length = sizeof storage;
        if (::getsockname(descriptor, reinterpret_cast<sockaddr *>(&storage), &length) != 0)
            return {};
        // The local address was fetched only to learn the family; SO_PEERNAME then overwrites it
        // in the same storage.
        length = storage.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        if (::getsockopt(descriptor, SOL_SOCKET, SO_PEERNAME, &storage, &length) != 0)
            return {};
    }
    const QHostAddress peer(reinterpret_cast<const sockaddr *>(&storage));
    bool isIPv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIPv4);
    return isIPv4 ? QHostAddress(ipv4) : peer;
}

} // namespace socketaddress
