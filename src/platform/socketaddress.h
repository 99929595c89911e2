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

} // namespace socketaddress
