#include "panelayout.h"

#include "panetext.h"

qsizetype PaneLayout::advance(QChar c, qsizetype column)
{
    return c == u'\t' ? (column / PaneText::TabWidth + 1) * PaneText::TabWidth : column + 1;
}

PaneLayout::Row PaneLayout::row(Place place) const
{
    return {place.line, m_text->lineStart(place.line), m_text->lineLength(place.line)};
}

PaneLayout::Place PaneLayout::placeOf(qsizetype position) const
{
    return {m_text->lineAt(position)};
}

PaneLayout::Place PaneLayout::moved(Place place, qsizetype rows) const
{
    return {qBound<qsizetype>(0, place.line + rows, m_text->lineCount() - 1)};
}

PaneLayout::Place PaneLayout::lastTop(int pageRows) const
{
    return {qMax<qsizetype>(0, m_text->lineCount() - pageRows)};
}

qsizetype PaneLayout::rowsFrom(Place top, Place place) const
{
    return place.line - top.line;
}

qsizetype PaneLayout::columnOf(const Row &row, qsizetype position) const
{
    qsizetype column = 0;
    m_text->visitRange(row.start, position - row.start,
                       [&column](const QChar *chars, qsizetype count) {
                           for (qsizetype i = 0; i < count; ++i)
                               column = advance(chars[i], column);
                           return true;
                       });
    return column;
}

qsizetype PaneLayout::positionAtColumn(const Row &row, qsizetype column) const
{
    qsizetype result = row.end();
    qsizetype position = row.start;
    qsizetype at = 0;
    m_text->visitRange(row.start, row.length, [&](const QChar *chars, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype next = advance(chars[i], at);
            // The nearer edge of the character wins.
            if (2 * column < at + next) {
                result = position;
                return false;
            }
            at = next;
            ++position;
        }
        return true;
    });
    return result;
}

qsizetype PaneLayout::characterAtColumn(const Row &row, qsizetype column) const
{
    qsizetype result = -1;
    qsizetype position = row.start;
    qsizetype at = 0;
    m_text->visitRange(row.start, row.length, [&](const QChar *chars, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i, ++position) {
            at = advance(chars[i], at);
            if (column < at) {
                result = position;
                return false;
            }
        }
        return true;
    });
    return result;
}

qsizetype PaneLayout::widestRowColumns() const
{
    return m_text->longestLineColumns();
}

QRect PaneLayout::characterRect(const View &view, qsizetype position) const
{
    const Row shown = row(placeOf(position));
    const qsizetype column = columnOf(shown, position);
    const QChar c = m_text->at(position);
    const qsizetype width = c == u'\t' ? advance(c, column) - column : 1;
    return QRect(int(Margin + column * m_metrics.charWidth - view.xOffset),
                 int(rowsFrom(view.top, {shown.line}) * m_metrics.lineHeight),
                 int(width * m_metrics.charWidth), m_metrics.lineHeight);
}

qsizetype PaneLayout::positionAt(const View &view, const QPoint &point) const
{
    const Place place = moved(view.top, point.y() < 0 ? -1 : point.y() / m_metrics.lineHeight);
    const int x = point.x() + view.xOffset - Margin;
    const qsizetype column = qMax(0, (x + m_metrics.charWidth / 2) / m_metrics.charWidth);
    return positionAtColumn(row(place), column);
}

qsizetype PaneLayout::characterAt(const View &view, const QPoint &point) const
{
    if (point.y() < 0)
        return -1;
    const qsizetype line = view.top.line + point.y() / m_metrics.lineHeight;
    if (line >= m_text->lineCount())
        return -1;
    const int x = point.x() + view.xOffset - Margin;
    if (x < 0)
        return -1;
    return characterAtColumn(row({line}), x / m_metrics.charWidth);
}
