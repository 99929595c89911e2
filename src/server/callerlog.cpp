/*
 * Puts together the log's lines about callers and the port, letting a looked-up name in only after
 * a check of its length and characters.
 */
#include "callerlog.h"

bool looksLikeHostName(const QString &name)
{
    // An empty name fails here, which is what makes callerLogLine fall back to the address.
    if (name.isEmpty() || name.size() > 253)
        return false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')
                             || (u >= u'0' && u <= u'9') || u == u'.' || u == u'-';
        if (!allowed)
            return false;
    }
    return true;
}

QString callerLogLine(const QString &peerName, const QString &peerAddress)
{
    // A line of the log in the pane: the same in every language.
    return QStringLiteral("Being fingered by %1")
        .arg(looksLikeHostName(peerName) ? peerName : peerAddress);
}

QString portCameFreeLine(quint16 port)
{
    return QStringLiteral("[Finger Server ready: port %1 came free]").arg(port);
}
