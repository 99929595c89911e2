#pragma once

#include <QString>

class QDateTime;

// A mail "Date:" value such as "Sun, 13 Dec 2026 19:45:07 +0100": English day and month
// names whatever the user's locale, and the offset of the time given.
QString rfc5322Date(const QDateTime &when);
