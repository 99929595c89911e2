#include "linkfinder.h"

#include "panetext.h"

#include "client/visibletext.h"

#include <QRegularExpression>

namespace {

using LinkFinder::LongestLink;

// The characters a caret-notation control shows after its '^'.
bool isCaretCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'@' && u <= u'_') || u == u'?';
}

// Whether c may stand in a URL as the pane shows one. Non-ASCII text may (an IRI), as long as
// it is printed and is no space; a caret-notation control's '^', the '<' of a shown direction
// control, quotes and the like may not.
bool isLinkCharacter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) {
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
            return true;
        switch (u) {
        case u'-':
        case u'.':
        case u'_':
        case u'~':
        case u':':
        case u'/':
        case u'?':
        case u'#':
        case u'[':
        case u']':
        case u'@':
        case u'!':
        case u'$':
        case u'&':
        case u'\'':
        case u'(':
        case u')':
        case u'*':
        case u'+':
        case u',':
        case u';':
        case u'=':
        case u'%':
            return true;
        default:
            return false;
        }
    }
    if (c.isSurrogate())
        return true; // a pair is judged by its high half below
    return c.isPrint() && !c.isSpace();
}

bool isOpening(QChar c)
{
    return c == u'(' || c == u'[' || c == u'\'';
}

struct Scheme
{
    QLatin1StringView prefix;
    FoundLink::Kind kind;
};

const Scheme Schemes[] = {
    {QLatin1StringView("http://"), FoundLink::Kind::Web},
    {QLatin1StringView("https://"), FoundLink::Kind::Web},
    {QLatin1StringView("gopher://"), FoundLink::Kind::Web},
    {QLatin1StringView("gemini://"), FoundLink::Kind::Web},
    {QLatin1StringView("mailto:"), FoundLink::Kind::Web},
    {QLatin1StringView("finger:"), FoundLink::Kind::Finger},
};

// The run's text less what closes the sentence around it: trailing punctuation, and closing
// brackets that the run does not open.
qsizetype trimmedLength(QStringView run)
{
    qsizetype length = run.size();
    for (;;) {
        if (length == 0)
            return 0;
        const QChar last = run.at(length - 1);
        if (QStringView(u".,;:!?'*").contains(last)) {
            --length;
            continue;
        }
        if (last == u')' || last == u']') {
            const QChar open = last == u')' ? u'(' : u'[';
            const QStringView kept = run.first(length);
            if (kept.count(open) < kept.count(last)) {
                --length;
                continue;
            }
        }
        return length;
    }
}

bool isAddress(QStringView text)
{
    // user@host or @host: a host name with at least one dot, or an address in brackets.
    static const QRegularExpression address(
        QStringLiteral("^[A-Za-z0-9._%+~!-]*@(?:(?:[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?\\.)+"
                       "[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?|\\[[0-9A-Fa-f:.]+\\])$"));
    return address.match(text).hasMatch();
}

// The link a run holds, if any, in the run's positions.
FoundLink linkInRun(QStringView run)
{
    qsizetype begin = 0;
    if (run.size() > 1 && isOpening(run.at(0)))
        begin = 1;
    const QStringView rest = run.sliced(begin);
    const qsizetype length = trimmedLength(rest);
    if (length == 0 || length > LongestLink)
        return {};
    const QStringView candidate = rest.first(length);
    for (const Scheme &scheme : Schemes) {
        if (candidate.size() > scheme.prefix.size()
            && candidate.startsWith(scheme.prefix, Qt::CaseInsensitive))
            return {scheme.kind, begin, length};
    }
    if (candidate.contains(u'@') && isAddress(candidate))
        return {FoundLink::Kind::Address, begin, length};
    return {};
}

} // namespace

namespace LinkFinder {

std::vector<FoundLink> findLinks(QStringView piece, QChar before, bool endsLine)
{
    std::vector<FoundLink> links;
    const qsizetype size = piece.size();
    qsizetype i = 0;
    // A piece that starts inside a run holds only its tail, which is no link of its own.
    bool inRun = !before.isNull() && isLinkCharacter(before) && before != u'^';
    bool afterCaret = before == u'^';
    while (i < size) {
        // Skip to the start of the next run.
        while (i < size) {
            const QChar c = piece.at(i);
            if (afterCaret && isCaretCharacter(c)) {
                afterCaret = false;
                inRun = false;
                ++i;
                continue;
            }
            afterCaret = c == u'^';
            if (!isLinkCharacter(c)) {
                inRun = false;
                ++i;
                continue;
            }
            if (!inRun)
                break;
            ++i;
        }
        if (i >= size)
            break;
        const qsizetype start = i;
        while (i < size && isLinkCharacter(piece.at(i))) {
            // A surrogate pair stands for one character, printed or not.
            if (piece.at(i).isHighSurrogate() && i + 1 < size && piece.at(i + 1).isLowSurrogate()) {
                if (!QChar::isPrint(QChar::surrogateToUcs4(piece.at(i), piece.at(i + 1))))
                    break;
                i += 2;
                continue;
            }
            if (piece.at(i).isSurrogate())
                break;
            ++i;
        }
        inRun = false;
        if (i == start) {
            // A character no link holds that the run test let through (an unprintable one from
            // beyond the first plane, a lone surrogate) starts nothing: step over it.
            const bool pair =
                piece.at(i).isHighSurrogate() && i + 1 < size && piece.at(i + 1).isLowSurrogate();
            i += pair ? 2 : 1;
            continue;
        }
        if (i >= size && !endsLine)
            break; // it may go on past the piece
        qsizetype end = i;
        // "M-^[" is one C1 control: its "M-" is no part of a link before it.
        if (end < size && piece.at(end) == u'^' && end + 1 < size
            && isCaretCharacter(piece.at(end + 1)) && end - start >= 2
            && piece.sliced(end - 2, 2) == u"M-")
            end -= 2;
        const FoundLink link = linkInRun(piece.sliced(start, end - start));
        if (link.isValid())
            links.push_back({link.kind, start + link.start, link.length});
    }
    return links;
}

namespace {

// The links in the window of the line around [from, to), in the text's positions.
std::vector<FoundLink> linksAround(const PaneText &text, qsizetype from, qsizetype to)
{
    const qsizetype line = text.lineAt(from);
    const qsizetype lineStart = text.lineStart(line);
    const qsizetype lineEnd = lineStart + text.lineLength(line);
    // Twice the longest link on each side: enough for a link and the punctuation after it.
    const qsizetype windowStart = qMax(lineStart, from - 2 * LongestLink);
    const qsizetype windowEnd = qMin(lineEnd, qMax(from, to) + 2 * LongestLink);
    const QString piece = text.substring(windowStart, windowEnd - windowStart);
    const QChar before = windowStart > lineStart ? text.at(windowStart - 1) : QChar();
    std::vector<FoundLink> links = findLinks(piece, before, windowEnd == lineEnd);
    for (FoundLink &link : links)
        link.start += windowStart;
    return links;
}

} // namespace

FoundLink linkAt(const PaneText &text, qsizetype position)
{
    if (position < 0 || position >= text.length())
        return {};
    for (const FoundLink &link : linksAround(text, position, position + 1)) {
        if (link.contains(position))
            return link;
    }
    return {};
}

FoundLink linkIn(const PaneText &text, qsizetype start, qsizetype length)
{
    if (length <= 0)
        return linkAt(text, start);
    const qsizetype line = text.lineAt(start);
    const qsizetype end = qMin(start + length, text.lineStart(line) + text.lineLength(line));
    for (const FoundLink &link : linksAround(text, start, qMin(end, start + LongestLink))) {
        if (link.end() > start && link.start < qMax(end, start + 1))
            return link;
    }
    return {};
}

QString menuText(const QString &text, qsizetype longest)
{
    QString shown = visibleLine(text);
    if (shown.size() > longest) {
        const qsizetype head = (longest - 1) / 2;
        const qsizetype tail = longest - 1 - head;
        shown = shown.first(head) + QChar(0x2026) + shown.last(tail);
    }
    return shown.replace(u'&', QStringLiteral("&&"));
}

} // namespace LinkFinder
