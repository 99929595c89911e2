#include "fingerrequest.h"

#include "client/hostandport.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>

namespace {

// C0, DEL and C1: none of them belongs in a host or in the one query line a finger client sends.
bool holdsControlCharacter(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t code = c.unicode();
        return code < 0x20 || (code >= 0x7f && code < 0xa0);
    });
}

bool isHostName(const QString &host)
{
    const QStringList labels = host.split(QLatin1Char('.'));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const QString &label = labels.at(i);
        const bool trailingDot = i == labels.size() - 1 && i > 0; // "example.org." is whole
        if (label.isEmpty() && !trailingDot)
            return false;
        for (QChar c : label) {
            if (!c.isLetterOrNumber() && c != QLatin1Char('-') && c != QLatin1Char('_'))
                return false;
        }
    }
    return true;
}

// The host as the host box takes it: a name, an IPv4 address or an IPv6 address without its
// brackets. Returns the reason when the text is none of these.
QString checkHost(QString &host, const QString &query)
{
    if (host.isEmpty())
        return QCoreApplication::translate("FingerRequest", "\"%1\" names no host").arg(query);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) {
        const QString inner = host.mid(1, host.size() - 2);
        if (QHostAddress(inner).protocol() != QAbstractSocket::IPv6Protocol)
            return QCoreApplication::translate("FingerRequest", "\"%1\" is not an IPv6 address")
                .arg(host);
        host = inner;
        return {};
    }
    // No host name begins so, and a finger client would take it for an option.
    if (host.startsWith(QLatin1Char('-')))
        return QCoreApplication::translate("FingerRequest",
                                           "\"%1\" is not a host name: a host cannot begin with "
                                           "\"-\"")
            .arg(host);
    if (!QHostAddress(host).isNull() || isHostName(host))
        return {};
    return QCoreApplication::translate("FingerRequest", "\"%1\" is not a host name or address")
        .arg(host);
}

ParsedFingerRequest makeRequest(QString user, QString host, const QString &query)
{
    ParsedFingerRequest parsed;
    parsed.error = checkHost(host, query);
    if (!parsed.error.isEmpty())
        return parsed;
    // A decoded link may hold a line end, and QHostAddress skips blanks such as a form feed.
    if (holdsControlCharacter(user) || holdsControlCharacter(host)) {
        parsed.error =
            QCoreApplication::translate("FingerRequest", "\"%1\" holds a control character")
                .arg(query);
        return parsed;
    }
    // The verbose switch of RFC 1288; servers take the user after it with or without blanks.
    if (user.startsWith(QLatin1String("/W")) || user.startsWith(QLatin1String("/w"))) {
        parsed.request.kind = FingerQuery::Kind::Long;
        qsizetype from = 2;
        while (from < user.size() && (user.at(from) == u' ' || user.at(from) == u'\t'))
            ++from;
        user = user.mid(from);
    }
    parsed.request.host = host;
    parsed.request.user = user;
    return parsed;
}

ParsedFingerRequest failed(const QString &error)
{
    ParsedFingerRequest parsed;
    parsed.error = error;
    return parsed;
}

ParsedFingerRequest parsePlain(const QString &text, const QString &query)
{
    const qsizetype at = text.lastIndexOf(QLatin1Char('@'));
    const QString user = at < 0 ? QString() : text.left(at);
    const QString hostText = text.mid(at + 1);
    const HostAndPort target = splitHostAndPort(hostText);
    if (!target.isValid())
        return failed(target.error);
    if (!target.portNamed)
        return makeRequest(user, hostText, query);
    ParsedFingerRequest parsed = makeRequest(user, target.host, query);
    if (parsed.isValid()) {
        // The host box reads the port from the host as written, and shows it so.
        parsed.request.host = hostText;
        parsed.request.port = target.port;
    }
    return parsed;
}

// Percent-decodes one part of a link; false when the bytes it names are no UTF-8 text.
bool decodePart(const QString &encoded, QString &decoded)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    decoded = utf8(QByteArray::fromPercentEncoding(encoded.toUtf8()));
    return !utf8.hasError();
}

// Why the port of a link is none a query can go to, or empty when the link names no port or a
// good one: the host box's reasons, for the host and port as the link writes them.
QString linkPortError(const QString &link)
{
    const QString afterScheme = link.mid(QStringLiteral("finger:").size());
    if (!afterScheme.startsWith(QLatin1String("//")))
        return {};
    QString authority = afterScheme.mid(2);
    const qsizetype end = authority.indexOf(QRegularExpression(QStringLiteral("[/?#]")));
    if (end >= 0)
        authority.truncate(end);
    // A host that names no port has no error.
    return splitHostAndPort(authority.mid(authority.lastIndexOf(QLatin1Char('@')) + 1)).error;
}

ParsedFingerRequest parseLink(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    // Port 0 passes for a URL's port, but no connection can go there.
    if (!url.isValid() || url.port() == 0) {
        if (const QString why = linkPortError(text); !why.isEmpty())
            return failed(why);
        if (text.section(QLatin1Char('/'), 2, 2).count(QLatin1Char(':')) > 1) {
            return failed(QCoreApplication::translate(
                              "FingerRequest",
                              "\"%1\" is not a valid finger link (an IPv6 address goes in "
                              "brackets: finger://[::1]/user)")
                              .arg(text));
        }
        return failed(
            QCoreApplication::translate("FingerRequest", "\"%1\" is not a valid finger link")
                .arg(text));
    }
    if (url.hasQuery())
        return failed(QCoreApplication::translate("FingerRequest",
                                                  "\"%1\" is a finger link with a \"?\" part")
                          .arg(text));
    if (url.hasFragment())
        return failed(QCoreApplication::translate("FingerRequest",
                                                  "\"%1\" is a finger link with a \"#\" part")
                          .arg(text));
    if (!url.password().isEmpty())
        return failed(
            QCoreApplication::translate("FingerRequest", "\"%1\" is a finger link with a password")
                .arg(text));

    QString path;
    QString userInfo;
    if (!decodePart(url.path(QUrl::FullyEncoded), path)
        || !decodePart(url.userName(QUrl::FullyEncoded), userInfo))
        return failed(
            QCoreApplication::translate("FingerRequest", "\"%1\" is not UTF-8 text once decoded")
                .arg(text));

    // "finger:user@host" carries the plain form where a link carries its host and path.
    if (!text.mid(QStringLiteral("finger:").size()).startsWith(QLatin1String("//")))
        return parsePlain(path, text);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (!userInfo.isEmpty() && !path.isEmpty())
        return failed(
            QCoreApplication::translate("FingerRequest", "\"%1\" names a user twice").arg(text));
    const QString host = url.host(QUrl::FullyDecoded);
    ParsedFingerRequest parsed = makeRequest(userInfo.isEmpty() ? path : userInfo, host, text);
    const int port = url.port(FingerPort);
    if (parsed.isValid() && port != FingerPort) {
        // The host box takes the port after the host, and an IPv6 address in brackets before it.
        const bool ipv6 = host.contains(QLatin1Char(':'));
        parsed.request.host = (ipv6 ? QLatin1Char('[') + host + QLatin1Char(']') : host)
                              + QLatin1Char(':') + QString::number(port);
        parsed.request.port = quint16(port);
    }
    return parsed;
}

} // namespace

ParsedFingerRequest parseFingerRequest(const QString &text)
{
    if (text.isEmpty())
        return failed(QCoreApplication::translate("FingerRequest", "the query is empty"));
    if (const qsizetype bytes = text.toUtf8().size(); bytes > LongestQuery)
        return failed(QCoreApplication::translate(
                          "FingerRequest", "the query is %1 bytes long; at most %2 are taken")
                          .arg(bytes)
                          .arg(LongestQuery));
    if (holdsControlCharacter(text))
        return failed(
            QCoreApplication::translate("FingerRequest", "\"%1\" holds a control character")
                .arg(text));

    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(text);
    if (match.hasMatch()) {
        if (match.captured(1).compare(QLatin1String("finger"), Qt::CaseInsensitive) == 0)
            return parseLink(text);
        // "host:..." without "//" is no link: an IPv6 address, or a host with a port
        if (text.mid(match.capturedEnd()).startsWith(QLatin1String("//")))
            return failed(
                QCoreApplication::translate("FingerRequest", "\"%1\" is no finger link").arg(text));
    }
    return parsePlain(text, text);
}
