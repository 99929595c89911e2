#pragma once

#include "linkfinder.h"
#include "panelayout.h"

#include <QColor>
#include <QFont>

class PaneFinder;
class QPainter;

// What lies over the characters of the pane: the colours an answer asked for, the find bar's
// matches, the link under the pointer and the selection. Each is looked at only where a row
// shows it.
struct PaneOverlays
{
    bool colours = false;                // the text keeps colours beside its characters
    const PaneFinder *matches = nullptr; // marks every match of its needle, if it has one
    FoundLink link;                      // underlined
    qsizetype selectionStart = 0;
    qsizetype selectionEnd = 0;
};

// Draws the rows of the output pane, one at a time: the characters of a row that are in sight,
// tabs as blanks, in the pane's green or in their colours, and the overlays over them. Only the
// columns in sight are looked at, so a row of any length costs what a short one does. A match or
// a link that wraps is marked on each of its rows; the selection shows the end of a line it
// holds as one more column, but not the place where a line wraps.
class PanePainter
{
public:
    PanePainter(QPainter &target, const PaneLayout &paneLayout, const QFont &paneFont,
                int viewWidth, int scrollX, const QColor &highlight, const QColor &highlightedText);

    // Draws the rows from the one at the top of the view down, as many as are given or the text
    // has; gives the last one drawn.
    PaneLayout::Place drawRows(PaneLayout::Place top, int rows, const PaneOverlays &overlays);
    void drawRow(const PaneLayout::Row &row, int top, const PaneOverlays &overlays);
    // Draws the caret where it stands, when that is among the rows drawn.
    void drawCaret(PaneLayout::Place top, PaneLayout::Place last, PaneLayout::Place caret,
                   qsizetype column);

    // The font the pane is designed in: Courier New at DesignedPanePoints, or the system's fixed
    // font at that size where Courier New has no fixed pitch.
    static QFont designedFont();

    // The ground of a match of the find bar.
    static const QColor FoundBackground;

private:
    int xOf(qsizetype column) const;

    QPainter &painter;
    const PaneLayout &layout;
    const PaneText &text;
    QFont font;
    QFont boldFont;
    int xOffset;
    qsizetype firstColumnInSight;
    qsizetype endColumnInSight;
    QColor selectionBackground;
    QColor selectionForeground;
};
