/*
 * Finds the host a link names and pairs a host past ASCII with its encoded form. An empty result
 * from asciiFormOf() means the host needs no second form, and withAsciiForm() relies on that.
 */
#include "asciiform.h"

#include "visibletext.h"

#include <QUrl>

#include <algorithm>

namespace {

bool isAscii(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString asciiFormOf(const QString &host)
{
    if (isAscii(host))
        return {};
    const QByteArray ace = QUrl::toAce(host);
    // A name toAce() rejects comes back empty, so percent-encoding steps in and empty keeps its
    // one meaning.
    return QString::fromLatin1(ace.isEmpty() ? QUrl::toPercentEncoding(host) : ace);
}

QString withAsciiForm(const QString &host)
{
    const QString ascii = asciiFormOf(host);
    return ascii.isEmpty() ? host : QStringLiteral("%1 (%2)").arg(host, ascii);
}

QString hostOfLink(const QString &target)
{
    const QUrl url(target);
    const QString host = url.host(QUrl::FullyDecoded);
    if (!host.isEmpty())
        return host;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("mailto") && scheme != QLatin1String("finger"))
        return {};
    const QString path = url.path(QUrl::FullyDecoded);
    // The last "@" counts: "finger:bob@a@b" gives "b".
    const qsizetype at = path.lastIndexOf(u'@');
    return at < 0 ? QString() : path.mid(at + 1);
}

QString addressWithAsciiForm(const QUrl &url)
{
    const QString encoded = url.toString(QUrl::FullyEncoded);
    // An address naming no host counts as ASCII here, since all_of() holds for empty text.
    if (isAscii(hostOfLink(url.toString())))
        return encoded;
    return visibleLine(url.toDisplayString()) + QLatin1Char('\n') + encoded;
}
