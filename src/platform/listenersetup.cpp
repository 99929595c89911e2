/*
 * Opens a listening TCP socket step by step: create it, set its options, bind, listen. A step that
 * fails after creation goes through fail(), which closes the descriptor, so the caller owns one
 * only when the result is not -1. The reason left in *error can be turned into words by
 * failureText().
 */
#include "listenersetup.h"

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <unistd.h>

namespace listenersetup {

namespace {

int openSocket(int family, int *error)
{
    const int descriptor = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        *error = errno;
    return descriptor;
}

// errno is saved before close(), which may overwrite it.
int fail(int descriptor, int *error)
{
    *error = errno;
    ::close(descriptor);
    return -1;
}

int bindAndListen(int descriptor, const sockaddr *address, socklen_t length, int *error)
{
    // A restart must not wait for the previous run's connections to leave TIME_WAIT.
    const int on = 1;
    if (::setsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0)
        return fail(descriptor, error);
    if (::bind(descriptor, address, length) != 0 || ::listen(descriptor, Backlog) != 0)
        return fail(descriptor, error);
    return descriptor;
}

// Has to run before bind(). The option is set either way, since the system's default for it can be
// configured.
int setV6Only(int descriptor, bool only, int *error)
{
    const int value = only ? 1 : 0;
    if (::setsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &value, sizeof value) != 0)
        return fail(descriptor, error);
    return descriptor;
}

} // namespace

int listenOnAnyAddress(std::uint16_t port, int *error)
{
    int descriptor = openSocket(AF_INET6, error);
    if (descriptor >= 0) {
        if (setV6Only(descriptor, false, error) < 0)
            return -1;
        sockaddr_in6 any {};
        any.sin6_family = AF_INET6;
        any.sin6_addr = in6addr_any;
        any.sin6_port = htons(port);
        return bindAndListen(descriptor, reinterpret_cast<const sockaddr *>(&any), sizeof any,
                             error);
    }
    // Only a system without IPv6 goes on to IPv4. Any other reason, such as running out of
    // descriptors, is final, and so is a failed bind on the IPv6 socket.
    if (*error != EAFNOSUPPORT)
        return -1;
    descriptor = openSocket(AF_INET, error);
    if (descriptor < 0)
        return -1;
    sockaddr_in any {};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    any.sin_port = htons(port);
    return bindAndListen(descriptor, reinterpret_cast<const sockaddr *>(&any), sizeof any, error);
}

int listenOnAddress(const sockaddr *address, socklen_t length, bool v6Only, int *error)
{
    const int descriptor = openSocket(address->sa_family, error);
    if (descriptor < 0)
        return -1;
    // An IPv4 socket skips the option. When setting it fails, the descriptor is already closed, so
    // returning is enough.
    if (address->sa_family == AF_INET6 && setV6Only(descriptor, v6Only, error) < 0)
        return -1;
    return bindAndListen(descriptor, address, length, error);
}

const char *failureText(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return "The address is protected";
    case EADDRINUSE:
        return "The bound address is already in use";
    case EADDRNOTAVAIL:
        return "The address is not available";
    default:
        // The system's own wording in English, whatever the locale.
        const char *text = ::strerrordesc_np(error);
        // The lookup gives null for a number it does not know.
        return text ? text : "Unknown error";
    }
}

} // namespace listenersetup
