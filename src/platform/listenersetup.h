#pragma once

#include <cstdint>

#include <sys/socket.h>

// The listening socket of the finger server, opened with plain system calls so that the port
// helper, a small program without Qt, opens it with this very code and the same options:
// SO_REUSEADDR, a backlog of 1,024, and for the any-address one dual-stack IPv6 socket that
// also takes IPv4 callers (an IPv4 socket alone where the system has IPv6 switched off).
namespace listenersetup {

// A burst of callers larger than a small queue would otherwise be refused by the system and
// retried by the callers' kernels only after a second or more.
constexpr int Backlog = 1024;

// A listening, close-on-exec descriptor, or -1 with the system's reason in *error.
int listenOnAnyAddress(std::uint16_t port, int *error);
// The same for one address; v6Only applies to IPv6 addresses only.
int listenOnAddress(const sockaddr *address, socklen_t length, bool v6Only, int *error);

// The reason in the words the program has always shown, never translated.
const char *failureText(int error);

} // namespace listenersetup
