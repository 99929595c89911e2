#pragma once

#include <QString>

struct FingerValues;

// The server's own line; a reply that lacks it gets it appended before it is sent.
inline const QString ServerBanner = QStringLiteral("Finger Wumble Server v1.0");

// The reply built at start-up from the stored profile: every line present, empty or not.
QString startupReply(const QString &name, const QString &email, const QString &homepage,
                     const QString &description);
// The server's first start-up step: the reply in its start-up form goes into the values when a
// name is stored; without one the reply stays as it is.
void buildStartupReply(FingerValues &values);

// Makes sure the reply carries the banner: an empty reply becomes the banner alone, a reply
// without it (case-sensitive) gets CR LF, CR LF and the banner. Returns true when it changed.
bool applyBanner(QString &reply);

// What goes on the wire for a reply: its text in UTF-8, then CR LF.
QByteArray wireReply(const QString &reply);
