#include "querytext.h"

QString longFormQuery(const QString &user)
{
    if (user.startsWith(QStringLiteral("/w")))
        return user;
    return QStringLiteral("/w ") + user;
}

QByteArray queryLine(const QString &fingerUser)
{
    return (fingerUser + QStringLiteral("\r\n")).toUtf8();
}

QString trimBlanks(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

QString applyLineEndRule(QString arrival)
{
    if (arrival.endsWith(QLatin1Char('\n')) && !arrival.endsWith(QStringLiteral("\r\n")))
        arrival.insert(arrival.size() - 1, QLatin1Char('\r'));
    return arrival;
}
