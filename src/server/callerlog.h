#pragma once

#include <QString>

// Whether a name from a reverse lookup may be shown as it is: letters, digits, dots and
// hyphens only, so that what a remote name server returns cannot write into the pane.
bool looksLikeHostName(const QString &name);

// The line that logs a caller: "Being fingered by " and its host name, or its address when no
// usable name is known.
QString callerLogLine(const QString &peerName, const QString &peerAddress);

// The line the log gets when a port another program held has come free and the server
// listens on it: "[Finger Server ready: port 79 came free]".
QString portCameFreeLine(quint16 port);
