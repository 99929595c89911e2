#pragma once

#include <QPoint>
#include <QRect>
#include <QtGlobal>

#include <unordered_map>
#include <vector>

class PaneText;

// Where the output pane's characters stand, with no widget: in which visual row, at which column
// of it, and at which point of a view. Every character takes one column of a fixed-pitch font, a
// tab as many as reach the next multiple of PaneText::TabWidth from the start of its row.
//
// Unwrapped, a row is one display line. With wrapping on, a line longer than the width breaks
// after the last blank among the BreakReach columns before the width (the blank stays at the end
// of the upper row, even one that would stand past the width), else at the width. Only the lines
// asked about are wrapped, and what they give is kept: for each line the start of every
// CheckpointRows-th row, so that any row of a line of megabytes is found by wrapping at most that
// many rows, and a line that grows at the end is wrapped on from its last checkpoint.
class PaneLayout
{
public:
    static constexpr int Margin = 2; // left of the first column, in pixels
    static constexpr qsizetype BreakReach = 20;
    static constexpr qsizetype CheckpointRows = 64;

    explicit PaneLayout(const PaneText &text) : paneText(&text) {}

    const PaneText &text() const { return *paneText; }
    // Another text from now on, or this one after it was cleared.
    void setText(const PaneText &text);

    // The cell of one character of the pane's font.
    struct Metrics
    {
        int charWidth = 1;
        int lineHeight = 1;
        int ascent = 0;
        int descent = 0;
    };
    void setMetrics(const Metrics &metrics) { cell = metrics; }
    const Metrics &metrics() const { return cell; }

    // The width rows wrap at, in columns; 0 for rows that are whole lines.
    void setWrapColumns(qsizetype columns);
    qsizetype wrapColumns() const { return wrapWidth; }
    bool wraps() const { return wrapWidth > 0; }
    // The columns that fit a view this many pixels wide.
    qsizetype columnsIn(int width) const;

    // A row: the characters of one stretch of a display line.
    struct Row
    {
        qsizetype line = 0;
        qsizetype index = 0; // among the rows of its line
        qsizetype start = 0;
        qsizetype length = 0;
        bool lastOfLine = true; // the line's end follows it
        qsizetype end() const { return start + length; }
    };
    // A place among the rows: the top of a view, or the row of a position.
    struct Place
    {
        qsizetype line = 0;
        qsizetype index = 0;
        bool operator==(const Place &other) const
        {
            return line == other.line && index == other.index;
        }
        bool operator<(const Place &other) const
        {
            return line < other.line || (line == other.line && index < other.index);
        }
    };
    qsizetype rowCount(qsizetype line) const;
    Row row(Place place) const;
    // The row that holds a position. Where a line breaks, the position after the break belongs to
    // the lower row, or, with atRowEnd, to the end of the upper one.
    Place placeOf(qsizetype position, bool atRowEnd = false) const;
    // The place that many rows further on (back, when negative), within the text's rows.
    Place moved(Place place, qsizetype rows) const;
    // The first row of a view whose last full row shows the text's last row.
    Place lastTop(int pageRows) const;
    // How many rows a view from top to place covers before it reaches place: negative when place
    // is above top. Past CountedLines lines each further line counts as one row.
    qsizetype rowsFrom(Place top, Place place) const;
    static constexpr qsizetype CountedLines = 4096;

    // The vertical scroll bar counts lines; inside a line of several rows it moves in fractions
    // of one: scrollScale() steps a line.
    int scrollScale() const;
    int scrollValue(Place place) const;
    Place placeAtScrollValue(int value) const;

    // Columns within a row: where a position stands, and which position a column is nearest.
    qsizetype columnOf(const Row &row, qsizetype position) const;
    qsizetype columnOf(qsizetype position, bool atRowEnd = false) const
    {
        return columnOf(row(placeOf(position, atRowEnd)), position);
    }
    qsizetype positionAtColumn(const Row &row, qsizetype column) const;
    // The character that covers a column, or -1 past the row's end.
    qsizetype characterAtColumn(const Row &row, qsizetype column) const;
    // The widest row, in columns.
    qsizetype widestRowColumns() const;

    // A view of the rows: its first row, and how far it is scrolled to the right in pixels.
    struct View
    {
        Place top;
        int xOffset = 0;
    };
    // The position a point of the view is nearest; a point past the end of a row that breaks
    // gives the position after the break, at the end of that row.
    struct Hit
    {
        qsizetype position = 0;
        bool atRowEnd = false;
    };
    Hit hitAt(const View &view, const QPoint &point) const;
    qsizetype positionAt(const View &view, const QPoint &point) const
    {
        return hitAt(view, point).position;
    }
    // Where a character stands in the view, in pixels of the view.
    QRect characterRect(const View &view, qsizetype position, bool atRowEnd = false) const;
    // The character under a point, or -1 where there is none.
    qsizetype characterAt(const View &view, const QPoint &point) const;

    // A character's columns when it starts at a column.
    static qsizetype advance(QChar c, qsizetype column);

private:
    // A row that starts at offset of its line, and which row of the line it is.
    struct Checkpoint
    {
        qsizetype offset;
        qsizetype row;
    };
    // What wrapping a line gave, kept until the width or the text changes.
    struct LineRows
    {
        qsizetype absoluteStart = 0; // where the line began when it was wrapped
        qsizetype length = 0;        // how much of it was wrapped
        qsizetype rows = 1;
        std::vector<Checkpoint> checkpoints; // the first row, then every CheckpointRows-th
    };
    const LineRows &rowsOf(qsizetype line) const;
    void wrapFrom(LineRows &rows, qsizetype lineStart, size_t checkpoint) const;
    void keepRowsAfterCut(LineRows &rows, qsizetype lineStart, qsizetype cut) const;
    // Where the row after the one that starts at start begins; limit when the rest up to limit
    // fits.
    qsizetype nextRowStart(qsizetype start, qsizetype limit) const;
    // The checkpoint that a row of a line, or an offset in it, comes at or after (by row or by
    // offset), and where its stretch of rows ends.
    struct Stretch
    {
        qsizetype start;
        qsizetype row;
        qsizetype limit;
    };
    Stretch stretchOf(const LineRows &rows, qsizetype lineStart, qsizetype lineEnd,
                      qsizetype Checkpoint::*by, qsizetype value) const;

    const PaneText *paneText;
    Metrics cell;
    qsizetype wrapWidth = 0;
    mutable std::unordered_map<qsizetype, LineRows> wrappedLines; // by the line's absolute number
    mutable LineRows noticeRows;
};
