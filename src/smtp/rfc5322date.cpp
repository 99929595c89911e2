/*
 * Formats a date with C-locale names and appends its UTC offset as sign, hours and minutes.
 */
#include "rfc5322date.h"

#include <QDateTime>
#include <QLocale>

QString rfc5322Date(const QDateTime &when)
{
    const QString dayAndTime =
        QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss"));
    const int offsetMinutes = when.offsetFromUtc() / 60;
    // Splitting the magnitude keeps the sign out of both parts: -210 gives "-0330".
    const int magnitude = offsetMinutes < 0 ? -offsetMinutes : offsetMinutes;
    return QStringLiteral("%1 %2%3%4")
        .arg(dayAndTime, offsetMinutes < 0 ? QStringLiteral("-") : QStringLiteral("+"))
        .arg(magnitude / 60, 2, 10, QLatin1Char('0'))
        .arg(magnitude % 60, 2, 10, QLatin1Char('0'));
}
