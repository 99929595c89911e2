/*
 * Looks up the fixed text for a socket error in one switch, without state or side effects.
 */
#include "failurereason.h"

QString failureReasonLine(SocketError error)
{
    switch (error) {
    case SocketError::HostNotFound:
        return QStringLiteral("[Host name not found]");
    case SocketError::Refused:
        return QStringLiteral("[Connection refused]");
    case SocketError::NetworkUnreachable:
        return QStringLiteral("[Network is unreachable]");
    case SocketError::HostUnreachable:
        return QStringLiteral("[No route to host]");
    case SocketError::ResetByPeer:
        return QStringLiteral("[Connection reset by peer]");
    case SocketError::TimedOut:
        return QStringLiteral("[Timed out]");
    // These two have no text of their own: they leave the switch for the general line below, as a
    // value outside the listed cases would.
    case SocketError::WouldBlock:
    case SocketError::Other:
        break;
    }
    return QStringLiteral("[Connection failed]");
}
