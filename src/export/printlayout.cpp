#include "printlayout.h"

namespace PrintLayout {

QString pageLabel(const QString &hostText, const QString &userText)
{
    if (userText.isEmpty())
        return hostText;
    return hostText + QStringLiteral(" : ") + QStringLiteral("User : ") + userText;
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
    const QString tail = QStringLiteral("Finger Wumble v1.0 -:- Page ") + QString::number(page);
    if (label.isEmpty())
        return tail;
    return label + QStringLiteral(" -:- ") + tail;
}

QString rightAligned(const QString &header, const TextWidth &textWidth,
                     double width, double margin)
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

BodyLines::BodyLines(const QString &text)
    : m_text(text)
    , m_cr(text.indexOf(u'\r'))
{
}

bool BodyLines::hasEndedLine() const
{
    return m_cr >= 0;
}

QString BodyLines::takeEndedLine()
{
    if (m_cr < 0)
        return QString();
    const QString line = m_text.mid(m_start, m_cr - m_start);
    // The character after the CR goes with it, whatever it is; a CR at the very end has none.
    m_start = qMin(m_cr + 2, m_text.size());
    m_cr = m_text.indexOf(u'\r', m_start);
    return line;
}

QString BodyLines::finalLine() const
{
    return m_text.mid(m_start);
}

bool Pager::nextLineOpensPage()
{
    if (++m_count > LinesBeforeBreak) {
        m_count = 0;
        return true;
    }
    return false;
}

} // namespace PrintLayout
