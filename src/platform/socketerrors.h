#pragma once

#include <cerrno>

// The failures that the socket adapters report with their error signals, one for each failure
// a user or the server's rules should be able to tell apart.
enum class SocketError {
    TimedOut,
    ResetByPeer,
    WouldBlock,
    NetworkUnreachable,
    Refused,
    HostUnreachable,
    HostNotFound,
    Other,
};

// The error for a failure that the system reports on a socket.
inline SocketError socketErrorFromErrno(int errorNumber)
{
    switch (errorNumber) {
    case ECONNREFUSED:
        return SocketError::Refused;
    case ECONNRESET:
    case EPIPE:
        return SocketError::ResetByPeer;
    case ETIMEDOUT:
        return SocketError::TimedOut;
    case EAGAIN:
        return SocketError::WouldBlock;
    case ENETUNREACH:
    case ENETDOWN:
        return SocketError::NetworkUnreachable;
    case EHOSTUNREACH:
        return SocketError::HostUnreachable;
    default:
        return SocketError::Other;
    }
}
