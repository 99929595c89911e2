#pragma once

#include "panelayout.h"
#include "panetext.h"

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
    PaneScrolling(PaneLayout &paneLayout, QAbstractScrollArea &scrollArea);

    PaneLayout::Place top() const { return topRow; }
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
    // Long lines wrap at the view's width from now on, or no longer; the view keeps the
    // character it showed first. Unwrapped, the horizontal bar shows; wrapped, it has no use.
    void setWrapping(bool wrap);
    // The view's width or its font changed: wrapped rows take the new width. True when the
    // columns of the rows changed.
    bool fitWidth();
    // Text left the front of the text shown: a view that does not follow the end stays on the
    // row it showed, or on the first line kept when its line went.
    void keepTopAfterDrop(const PaneText::Origin &before);

    // The bar's arrows and page steps, before the bar moves: by rows when wrapped.
    void takeAction(int action);
    // The bar moved, by the user or by its range.
    void barMoved();
    // A turn of the wheel, by rows when wrapped; false when the bar should take it as it does
    // unwrapped.
    bool takeWheel(const QWheelEvent &event);

private:
    void setWrapColumns(qsizetype columns);

    PaneLayout &layout;
    QAbstractScrollArea &area;
    PaneLayout::Place topRow;
    int wheelAngle = 0; // turned, not yet a whole notch
};
