#pragma once

#include <string>

// A listening socket in a network namespace of its own, linked to this process's namespace by
// a veth pair, as a remote host on the local network is: this side is LinkedOurAddress, the
// other LinkedPeerAddress, and the socket listens on every address of the other side at the
// port given. A program started from here then reaches that port on LinkedPeerAddress while
// its own port of that number stays free here (for the finger program's own server). The
// namespace lives as long as the socket. Needs the right to make network namespaces (root, or
// root of a user namespace, as enterPrivateNetwork() gives) and iproute2's ip; best called in a
// private network of this process's own. Returns the socket, or -1 with why it could not.
int listenInLinkedNamespace(int port, std::string *why);

inline constexpr char LinkedOurAddress[] = "10.79.9.1";
inline constexpr char LinkedPeerAddress[] = "10.79.9.2";
