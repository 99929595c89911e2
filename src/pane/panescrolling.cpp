/*
 * Keeps topRow as the true position of the view and derives the vertical bar's value from it.
 * Movement by rows ends in setTop, which stores the row before it sets the bar; barMoved then
 * finds the value already matching and leaves the row alone. Only a value that differs makes
 * barMoved take a new row from the bar. Changes of text, size or wrapping need updateRanges
 * afterwards, as the limits of both bars come from the layout and the viewport.
 */
#include "panescrolling.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include <climits>

PaneScrolling::PaneScrolling(PaneLayout &paneLayout, QAbstractScrollArea &scrollArea)
    : layout(paneLayout), area(scrollArea)
{}

PaneLayout::View PaneScrolling::view() const
{
    return {topRow, area.horizontalScrollBar()->value()};
}

int PaneScrolling::pageRows() const
{
    // At least 1, even in a viewport lower than a row, so page steps move and page - 1 in show is
    // never negative.
    return qMax(1, area.viewport()->height() / layout.metrics().lineHeight);
}

bool PaneScrolling::isAtEnd() const
{
    const QScrollBar *vertical = area.verticalScrollBar();
    return vertical->value() >= vertical->maximum();
}

void PaneScrolling::updateRanges()
{
    const int page = pageRows();
    const int scale = layout.scrollScale();
    const PaneLayout::Place last = layout.lastTop(page);
    const PaneLayout::Place top = qMin(topRow, last); // before the bar's new range moves it
    QScrollBar *vertical = area.verticalScrollBar();
    vertical->setRange(0, layout.scrollValue(last));
    vertical->setPageStep(page * scale);
    vertical->setSingleStep(scale);
    setTop(top);

    const int charWidth = layout.metrics().charWidth;
    // Worked out in 64 bits, since a very long row times charWidth can exceed an int; the range is
    // then capped at INT_MAX.
    const qint64 contentWidth =
        2 * PaneLayout::Margin + qint64(layout.widestRowColumns() + 1) * charWidth;
    const int width = area.viewport()->width();
    QScrollBar *horizontal = area.horizontalScrollBar();
    horizontal->setRange(0, int(qMin<qint64>(INT_MAX, qMax<qint64>(0, contentWidth - width))));
    horizontal->setPageStep(width);
    horizontal->setSingleStep(charWidth);
}

void PaneScrolling::setTop(PaneLayout::Place top)
{
    topRow = top;
    QScrollBar *vertical = area.verticalScrollBar();
    // Several rows of a long line can share one bar value. The bar then stays still, and the
    // update below is what makes the move visible.
    if (vertical->value() != layout.scrollValue(top))
        vertical->setValue(layout.scrollValue(top));
    area.viewport()->update();
}

// So many rows further down (up, when negative), as far as the last page.
void PaneScrolling::scrollRows(qsizetype rows)
{
    setTop(qMin(layout.moved(topRow, rows), layout.lastTop(pageRows())));
}

void PaneScrolling::followEnd()
{
    setTop(layout.lastTop(pageRows()));
}

void PaneScrolling::show(PaneLayout::Place place, qsizetype column)
{
    const int page = pageRows();
    if (place < topRow)
        setTop(place);
    else if (layout.rowsFrom(topRow, place) >= page)
        setTop(layout.moved(place, -(page - 1)));

    const int charWidth = layout.metrics().charWidth;
    const qint64 x = PaneLayout::Margin + qint64(column) * charWidth;
    QScrollBar *horizontal = area.horizontalScrollBar();
    const int left = horizontal->value();
    const int width = area.viewport()->width();
    // Going left, the margin is taken off so that column 0 scrolls fully back to 0. Going right,
    // the cell's right edge meets the view's: x 500, charWidth 8 and width 400 give 108.
    if (x < left)
        horizontal->setValue(int(qMax<qint64>(0, x - PaneLayout::Margin)));
    else if (x + charWidth > left + width)
        horizontal->setValue(int(qMin<qint64>(INT_MAX, x + charWidth - width)));
}

void PaneScrolling::setWrapColumns(qsizetype columns)
{
    if (columns == layout.wrapColumns())
        return;
    // A row index means nothing once the rows are cut anew, so the top is carried over as a text
    // position. The bar is not touched here; both callers go on to updateRanges.
    const qsizetype topStart = layout.row(topRow).start;
    layout.setWrapColumns(columns);
    topRow = layout.placeOf(topStart);
    area.viewport()->update();
}

void PaneScrolling::setWrapping(bool wrap)
{
    if (wrap == layout.wraps())
        return;
    // Asked first, because the new wrapping and ranges change what the bar's value and maximum
    // say.
    const bool follow = isAtEnd();
    area.setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    area.horizontalScrollBar()->setValue(0);
    setWrapColumns(wrap ? layout.columnsIn(area.viewport()->width()) : 0);
    updateRanges();
    if (follow)
        followEnd();
}

bool PaneScrolling::fitWidth()
{
    const qsizetype columns = layout.wrapColumns();
    if (layout.wraps())
        setWrapColumns(layout.columnsIn(area.viewport()->width()));
    // Needed unwrapped as well, since a new size or font changes the page and the horizontal
    // range.
    updateRanges();
    return columns != layout.wrapColumns();
}

void PaneScrolling::keepTopAfterDrop(const PaneText::Origin &before)
{
    if (isAtEnd())
        return;
    const PaneText &text = layout.text();
    const qsizetype line = text.mapLine(before, topRow.line);
    const bool kept = line == topRow.line - (text.origin().lines - before.lines);
    setTop({line, kept ? topRow.index : 0});
}

void PaneScrolling::takeAction(int action)
{
    if (!layout.wraps())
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
    // Qt has already moved the slider position by its own step and makes it the value after this
    // action. Without this line a move within one bar value would be overridden by that step.
    area.verticalScrollBar()->setSliderPosition(layout.scrollValue(topRow));
}

// Where the view stands already gives the bar's value, the view stays.
void PaneScrolling::barMoved()
{
    const int value = area.verticalScrollBar()->value();
    if (value != layout.scrollValue(topRow))
        topRow = layout.placeAtScrollValue(value);
}

bool PaneScrolling::takeWheel(const QWheelEvent &event)
{
    if (!layout.wraps() || event.modifiers() != Qt::NoModifier)
        return false;
    wheelAngle += event.angleDelta().y();
    // Two turns of 50 give no notch, and a third makes 150: one notch, with 30 left over. Division
    // rounds towards zero, so turns the other way add up alike. A positive angle scrolls up, hence
    // the minus sign below.
    const int notches = wheelAngle / 120; // a notch is 120; finer wheels add up to one
    wheelAngle -= notches * 120;
    scrollRows(-qsizetype(notches) * QApplication::wheelScrollLines());
    return true;
}
