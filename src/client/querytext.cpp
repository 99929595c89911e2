/*
 * Builds the line a query sends and turns each arrival into text to show, skipping the decoder's
 * conversion when the bytes can stand as they are.
 */
#include "querytext.h"

#include "answerdecoder.h"

QString longFormQuery(const QString &user)
{
    // Only the prefix counts: "/wbob" stays as it is, while "bob" becomes "/w bob".
    if (user.startsWith(QStringLiteral("/w")))
        return user;
    return QStringLiteral("/w ") + user;
}

QByteArray queryLine(const QString &fingerUser)
{
    return (fingerUser + QStringLiteral("\r\n")).toUtf8();
}

QString applyLineEndRule(QString arrival)
{
    // "a\n" becomes "a\r\n"; an LF further in is left alone.
    if (arrival.endsWith(QLatin1Char('\n')) && !arrival.endsWith(QStringLiteral("\r\n")))
        arrival.insert(arrival.size() - 1, QLatin1Char('\r'));
    return arrival;
}

bool showsAsPlainAscii(const AnswerDecoder &decoder, const QByteArray &bytes)
{
    const bool bareLfAtEnd = bytes.endsWith('\n') && !bytes.endsWith("\r\n");
    return !bareLfAtEnd && decoder.showsAsIs(bytes);
}

ArrivedText textToShow(AnswerDecoder &decoder, const QByteArray &arrival)
{
    if (showsAsPlainAscii(decoder, arrival))
        return ArrivedText::plainAscii(arrival);
    return ArrivedText(applyLineEndRule(decoder.decode(arrival)));
}
