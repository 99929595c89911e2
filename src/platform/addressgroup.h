#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QHostAddress>
#include <QString>

// The callers that count as one when the server shares its slots: an IPv4 address alone (also
// written as an IPv4-mapped IPv6 address), an IPv6 address together with the rest of its /64,
// since one subscriber or one machine usually holds a whole /64 and can pick any address in it.
class AddressGroup
{
public:
    AddressGroup() = default;
    static AddressGroup of(const QHostAddress &address);
    // The group of the caller on a connected socket, also of one that reset the connection
    // while it waited (see socketaddress::peerOf); an empty group when the system cannot tell
    // the caller's address.
    static AddressGroup ofPeer(qintptr descriptor);

    bool isEmpty() const { return key.isEmpty(); }
    // As the server's log names it: "127.0.0.2", or "2001:db8:1:2::/64".
    QString toString() const;

    friend bool operator==(const AddressGroup &a, const AddressGroup &b) { return a.key == b.key; }
    friend bool operator!=(const AddressGroup &a, const AddressGroup &b) { return a.key != b.key; }
    friend size_t qHash(const AddressGroup &group, size_t seed = 0) noexcept
    {
        return qHash(group.key, seed);
    }

private:
    QByteArray key; // the 4 bytes of an IPv4 address, or the first 8 of an IPv6 one
};
