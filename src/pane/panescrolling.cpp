#include "panescrolling.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <climits>

PaneScrolling::PaneScrolling(PaneLayout &layout, QAbstractScrollArea &area)
    : m_layout(layout), m_area(area)
{}

PaneLayout::View PaneScrolling::view() const
{
    return {m_top, m_area.horizontalScrollBar()->value()};
}

int PaneScrolling::pageRows() const
{
    return qMax(1, m_area.viewport()->height() / m_layout.metrics().lineHeight);
}

bool PaneScrolling::isAtEnd() const
{
    const QScrollBar *vertical = m_area.verticalScrollBar();
    return vertical->value() >= vertical->maximum();
}

void PaneScrolling::updateRanges()
{
    const int page = pageRows();
    const int scale = m_layout.scrollScale();
    const PaneLayout::Place last = m_layout.lastTop(page);
    const PaneLayout::Place top = qMin(m_top, last); // before the bar's new range moves it
    QScrollBar *vertical = m_area.verticalScrollBar();
    vertical->setRange(0, m_layout.scrollValue(last));
    vertical->setPageStep(page * scale);
    vertical->setSingleStep(scale);
    setTop(top);

    const int charWidth = m_layout.metrics().charWidth;
    const qint64 contentWidth =
        2 * PaneLayout::Margin + qint64(m_layout.widestRowColumns() + 1) * charWidth;
    const int width = m_area.viewport()->width();
    QScrollBar *horizontal = m_area.horizontalScrollBar();
    horizontal->setRange(0, int(qMin<qint64>(INT_MAX, qMax<qint64>(0, contentWidth - width))));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(charWidth);
}

void PaneScrolling::setTop(PaneLayout::Place top)
{
    m_top = top;
    QScrollBar *vertical = m_area.verticalScrollBar();
    if (vertical->value() != m_layout.scrollValue(top))
        vertical->setValue(m_layout.scrollValue(top));
    m_area.viewport()->update();
}

// So many rows further down (up, when negative), as far as the last page.
void PaneScrolling::scrollRows(qsizetype rows)
{
    setTop(qMin(m_layout.moved(m_top, rows), m_layout.lastTop(pageRows())));
}

void PaneScrolling::followEnd()
{
    setTop(m_layout.lastTop(pageRows()));
}

void PaneScrolling::show(PaneLayout::Place place, qsizetype column)
{
    const int page = pageRows();
    if (place < m_top)
        setTop(place);
    else if (m_layout.rowsFrom(m_top, place) >= page)
        setTop(m_layout.moved(place, -(page - 1)));

    const int charWidth = m_layout.metrics().charWidth;
    const qint64 x = PaneLayout::Margin + qint64(column) * charWidth;
    QScrollBar *horizontal = m_area.horizontalScrollBar();
    const int left = horizontal->value();
    const int width = m_area.viewport()->width();
    if (x < left)
        horizontal->setValue(int(qMax<qint64>(0, x - PaneLayout::Margin)));
    else if (x + charWidth > left + width)
        horizontal->setValue(int(qMin<qint64>(INT_MAX, x + charWidth - width)));
}

void PaneScrolling::setWrapColumns(qsizetype columns)
{
    if (columns == m_layout.wrapColumns())
        return;
    const qsizetype topStart = m_layout.row(m_top).start;
    m_layout.setWrapColumns(columns);
    m_top = m_layout.placeOf(topStart);
    m_area.viewport()->update();
}

void PaneScrolling::setWrapping(bool wrap)
{
    if (wrap == m_layout.wraps())
        return;
    const bool follow = isAtEnd();
    m_area.setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    m_area.horizontalScrollBar()->setValue(0);
    setWrapColumns(wrap ? m_layout.columnsIn(m_area.viewport()->width()) : 0);
    updateRanges();
    if (follow)
        followEnd();
}

bool PaneScrolling::fitWidth()
{
    const qsizetype columns = m_layout.wrapColumns();
    if (m_layout.wraps())
        setWrapColumns(m_layout.columnsIn(m_area.viewport()->width()));
    updateRanges();
    return columns != m_layout.wrapColumns();
}

void PaneScrolling::keepTopAfterDrop(const PaneText::Origin &before)
{
    if (isAtEnd())
        return;
    const PaneText &text = m_layout.text();
    const qsizetype line = text.mapLine(before, m_top.line);
    const bool kept = line == m_top.line - (text.origin().lines - before.lines);
    setTop({line, kept ? m_top.index : 0});
}

void PaneScrolling::takeAction(int action)
{
    if (!m_layout.wraps())
        return;
    const int page = pageRows();
    const qsizetype rows = action == QAbstractSlider::SliderSingleStepAdd   ? 1
                           : action == QAbstractSlider::SliderSingleStepSub ? -1
                           : action == QAbstractSlider::SliderPageStepAdd   ? page
                           : action == QAbstractSlider::SliderPageStepSub   ? -page
                                                                            : 0;
    if (rows == 0)
        return;
    scrollRows(rows);
    m_area.verticalScrollBar()->setSliderPosition(m_layout.scrollValue(m_top));
}

// Where the view stands already gives the bar's value, the view stays.
void PaneScrolling::barMoved()
{
    const int value = m_area.verticalScrollBar()->value();
    if (value != m_layout.scrollValue(m_top))
        m_top = m_layout.placeAtScrollValue(value);
}

bool PaneScrolling::takeWheel(const QWheelEvent &event)
{
    if (!m_layout.wraps() || event.modifiers() != Qt::NoModifier)
        return false;
    m_wheelAngle += event.angleDelta().y();
    const int notches = m_wheelAngle / 120; // a notch is 120; finer wheels add up to one
    m_wheelAngle -= notches * 120;
    scrollRows(-qsizetype(notches) * QApplication::wheelScrollLines());
    return true;
}
