#pragma once

#include <QtGlobal>

#include <sys/socket.h>

class QHostAddress;

namespace socketaddress {

// Writes address and port in the system's form for bind(), connect() or getnameinfo(), and
// gives its length. An IPv4 address becomes a sockaddr_in; every other one a sockaddr_in6, an
// IPv4-mapped address as it is written. A scope is taken by number ("fe80::1%2") or by the
// interface's name ("fe80::1%lo"); an unknown name gives scope 0.
socklen_t toSockaddr(const QHostAddress &address, quint16 port, sockaddr_storage &storage);

// The peer's address of a connected descriptor. A peer that reset the connection before it was
// taken over leaves the system's getpeername() with nothing to say; the address the connection
// was accepted from is still known, and is what this gives then. An IPv4 peer on a dual-stack
// socket comes in plain IPv4 form. A null address when the system cannot tell.
QHostAddress peerOf(int descriptor);

} // namespace socketaddress
