#pragma once

#include <cerrno>

// Error codes that the socket adapters report with their error events. Timed out, reset by the
// peer and would-block keep their classic numbers, which the program's handlers test; the rest
// are this program's own, one for each failure a user should be able to tell apart.
namespace SocketError {
constexpr int TimedOut = 24060;
constexpr int ResetByPeer = 24054;
constexpr int WouldBlock = 24035;
constexpr int NetworkUnreachable = 24051;
constexpr int Refused = 24061;
constexpr int HostUnreachable = 24065;
constexpr int HostNotFound = 24101;
constexpr int Other = 24999;

// The code for a failure that the system reports on a socket.
inline int fromErrno(int errorNumber)
{
    switch (errorNumber) {
    case ECONNREFUSED:
        return Refused;
    case ECONNRESET:
    case EPIPE:
        return ResetByPeer;
    case ETIMEDOUT:
        return TimedOut;
    case EAGAIN:
        return WouldBlock;
    case ENETUNREACH:
    case ENETDOWN:
        return NetworkUnreachable;
    case EHOSTUNREACH:
        return HostUnreachable;
    default:
        return Other;
    }
}
} // namespace SocketError
