#include "printlayout.h"

#include <QTextBoundaryFinder>

namespace PrintLayout {

// The printed pages copy the log, so their headers are the same in every language too.
QString pageLabel(const QString &hostText, const QString &userText)
{
    if (userText.isEmpty())
        return hostText;
    return QStringLiteral("%1 : User : %2").arg(hostText, userText);
}

QString shortenedLabel(const QString &label)
{
    if (label.size() <= LabelLimit)
        return label;
    qsizetype keep = LabelKeep;
    // Never leave half of a character that takes two code units.
    if (label.at(keep - 1).isHighSurrogate())
        --keep;
    return label.left(keep) + QStringLiteral("....");
}

QString headerText(const QString &label, int page)
{
    const QString tail = QStringLiteral("Finger Wumble v1.0 -:- Page %1").arg(page);
    if (label.isEmpty())
        return tail;
    return QStringLiteral("%1 -:- %2").arg(label, tail);
}

QString rightAligned(const QString &header, const TextWidth &textWidth, double width, double margin)
{
    const double bound = width - 4 * margin;
    QString text = header;
    double current = textWidth(text);
    // Measuring a long header once per blank is slow; jump close to the bound with the width of
    // a blank, and only if that still falls short, so that the blank-by-blank steps below stop
    // at the same first text that reaches the bound.
    const double blank = textWidth(QStringLiteral(" "));
    if (current + margin < bound && blank > 0) {
        const auto guess = qsizetype((bound - margin - current) / blank) - 2;
        if (guess > 0) {
            const QString nearer = QString(guess, u' ') + header;
            const double nearerWidth = textWidth(nearer);
            if (nearerWidth + margin < bound && nearerWidth > current) {
                text = nearer;
                current = nearerWidth;
            }
        }
    }
    while (current + margin < bound) {
        text.prepend(u' ');
        const double wider = textWidth(text);
        // A font whose blank has no width would never reach the bound.
        if (wider <= current)
            break;
        current = wider;
    }
    return text;
}

namespace {

qsizetype nextLineEnd(const QString &text, qsizetype from)
{
    const QChar *data = text.constData();
    for (qsizetype i = from; i < text.size(); ++i) {
        if (data[i] == u'\r' || data[i] == u'\n')
            return i;
    }
    return -1;
}

} // namespace

BodyLines::BodyLines(const QString &paneText) : text(paneText), end(nextLineEnd(paneText, 0)) {}

bool BodyLines::hasEndedLine() const
{
    return end >= 0;
}

QString BodyLines::takeEndedLine()
{
    if (end < 0)
        return QString();
    const QString line = text.mid(start, end - start);
    // A CR LF pair is one line end.
    const bool pair = text.at(end) == u'\r' && end + 1 < text.size() && text.at(end + 1) == u'\n';
    start = end + (pair ? 2 : 1);
    end = nextLineEnd(text, start);
    return line;
}

QString BodyLines::finalLine() const
{
    return text.mid(start);
}

QStringList wrappedRows(const QString &line, const TextWidth &textWidth, double width)
{
    if (line.isEmpty() || textWidth(line) <= width)
        return {line};
    QStringList rows;
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    while (start < line.size()) {
        const QStringView rest = QStringView(line).mid(start);
        if (textWidth(rest.toString()) <= width) {
            rows << rest.toString();
            break;
        }
        // The longest start of the rest that fits, by halving; widths grow with the text.
        qsizetype fits = 0;
        qsizetype low = 1;
        qsizetype high = rest.size() - 1;
        while (low <= high) {
            const qsizetype middle = low + (high - low) / 2;
            if (textWidth(rest.left(middle).toString()) <= width) {
                fits = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        qsizetype end = start + fits;
        characters.setPosition(end);
        if (!characters.isAtBoundary())
            end = characters.toPreviousBoundary();
        // After the last blank of the row, if it has one past its first character.
        const qsizetype blank = line.lastIndexOf(u' ', end - 1);
        if (blank > start && blank + 1 < end)
            end = blank + 1;
        // Even a single character wider than the paper makes a row of its own.
        if (end <= start) {
            characters.setPosition(start);
            end = characters.toNextBoundary();
        }
        rows << line.mid(start, end - start);
        start = end;
    }
    return rows;
}

bool Pager::nextRowOpensPage(bool fits)
{
    // A page with no row yet takes the row even if it does not fit: the paper holds no more.
    const bool opens = ++rowsCounted > LinesBeforeBreak || (!fits && rowsOnPage);
    if (opens)
        rowsCounted = 0;
    rowsOnPage = true;
    return opens;
}

bool Pager::finalRowOpensPage(bool fits)
{
    const bool opens = !fits && rowsOnPage;
    if (opens)
        rowsCounted = 0;
    rowsOnPage = true;
    return opens;
}

} // namespace PrintLayout
