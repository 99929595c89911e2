#pragma once

#include "panelayout.h"

class QAbstractScrollArea;
class QWheelEvent;

// Where the view of the output pane stands among the rows of its layout, and the scroll bars that
// show it. The vertical bar counts lines: unwrapped, its value is the top line; wrapped, a line of
// several rows takes the bar's steps of one line in parts, as QPlainTextEdit scrolls its blocks.
// The row at the top is kept here, not read back from the bar, since the bar cannot tell apart
// the rows of a line longer than its parts; the bar's arrows, its page steps and the wheel go by
// rows.
class PaneScrolling
{
public:
    PaneScrolling(PaneLayout &layout, QAbstractScrollArea &area);

    PaneLayout::Place top() const { return m_top; }
    PaneLayout::View view() const;
    // The rows the view shows whole.
    int pageRows() const;
    // True while the view shows the last row, as the bars stood when last brought up to date:
    // text that arrived since then does not count until the next batch.
    bool isAtEnd() const;

    // The text, the rows or the view's size changed: the bars take their new ranges.
    void updateRanges();
    void setTop(PaneLayout::Place top);
    void scrollRows(qsizetype rows);
    void followEnd();
    // Scrolls as little as brings a place and a column into sight.
    void show(PaneLayout::Place place, qsizetype column);
    // Rows wrap at this many columns from now on (0: not at all); the view keeps the character
    // it showed first.
    void setWrapColumns(qsizetype columns);

    // The bar's arrows and page steps, before the bar moves: by rows when wrapped.
    void takeAction(int action);
    // The bar moved, by the user or by its range.
    void barMoved();
    // A turn of the wheel, by rows when wrapped; false when the bar should take it as it does
    // unwrapped.
    bool takeWheel(const QWheelEvent &event);

private:
    PaneLayout &m_layout;
    QAbstractScrollArea &m_area;
    PaneLayout::Place m_top;
    int m_wheelAngle = 0; // turned, not yet a whole notch
};
