/*
 * Builds the text sent to a finger server and adjusts the line end that closes an answer.
 */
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

QString applyLineEndRule(QString answerEnd)
{
    // A lone LF becomes CR LF; an empty text stays empty.
    if (answerEnd.endsWith(QLatin1Char('\n')) && !answerEnd.endsWith(QStringLiteral("\r\n")))
        answerEnd.insert(answerEnd.size() - 1, QLatin1Char('\r'));
    return answerEnd;
}
