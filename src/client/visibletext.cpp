#include "visibletext.h"

#include <QList>

namespace {

// Embeddings, overrides and isolates reorder the text around them on screen, so that what a
// reader sees is not what was sent.
bool isDirectionControl(char32_t code)
{
    return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

// TAB, CR and LF lay out multi-line text; in a one-line text they are shown like the others.
enum class Layout { Lines, OneLine };

void appendShown(QString &out, char32_t code, Layout layout)
{
    const bool lineLayout = code == u'\t' || code == u'\r' || code == u'\n';
    if (lineLayout && layout == Layout::Lines) {
        out.append(QChar(char16_t(code)));
    } else if (code < 0x20) {
        out.append(QLatin1Char('^'));
        out.append(QChar(char16_t(code + 0x40)));
    } else if (code == 0x7F) {
        out.append(QStringLiteral("^?"));
    } else if (code >= 0x80 && code <= 0x9F) {
        out.append(QStringLiteral("M-^"));
        out.append(QChar(char16_t(code - 0x80 + 0x40)));
    } else if (isDirectionControl(code)) {
        out.append(QStringLiteral("<U+"));
        out.append(QString::number(quint32(code), 16).toUpper());
        out.append(QLatin1Char('>'));
    } else if (code > 0xFFFF) {
        const char32_t ucs4[] = {code};
        out.append(QString::fromUcs4(ucs4, 1));
    } else {
        out.append(QChar(char16_t(code)));
    }
}

} // namespace

void appendVisible(QString &out, char32_t code)
{
    appendShown(out, code, Layout::Lines);
}

QString visibleLine(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const char32_t code : text.toUcs4())
        appendShown(out, code, Layout::OneLine);
    return out;
}
