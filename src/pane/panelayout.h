#pragma once

#include <QPoint>
#include <QRect>
#include <QtGlobal>

class PaneText;

// Where the output pane's characters stand, with no widget: in which visual row, at which column
// of it, and at which point of a view. A row is one display line of the text. Every character
// takes one column of a fixed-pitch font, a tab as many as reach the next multiple of
// PaneText::TabWidth.
//
// Only the rows asked about are laid out, so a pane of any size costs the same.
class PaneLayout
{
public:
    static constexpr int Margin = 2; // left of the first column, in pixels

    explicit PaneLayout(const PaneText &text) : m_text(&text) {}

    const PaneText &text() const { return *m_text; }

    // The cell of one character of the pane's font.
    struct Metrics
    {
        int charWidth = 1;
        int lineHeight = 1;
        int ascent = 0;
        int descent = 0;
    };
    void setMetrics(const Metrics &metrics) { m_metrics = metrics; }
    const Metrics &metrics() const { return m_metrics; }

    // A row: the characters of one stretch of a display line.
    struct Row
    {
        qsizetype line = 0;
        qsizetype start = 0;
        qsizetype length = 0;
        qsizetype end() const { return start + length; }
    };
    // A place among the rows: the top of a view, or the row of a position.
    struct Place
    {
        qsizetype line = 0;
        bool operator==(const Place &other) const { return line == other.line; }
        bool operator<(const Place &other) const { return line < other.line; }
    };
    Row row(Place place) const;
    // The row that holds a position.
    Place placeOf(qsizetype position) const;
    // The place that many rows further on (back, when negative), within the text's rows.
    Place moved(Place place, qsizetype rows) const;
    // The first row of a view whose last full row shows the text's last row.
    Place lastTop(int pageRows) const;
    // How many rows a view from top to place covers before it reaches place: negative when
    // place is above top.
    qsizetype rowsFrom(Place top, Place place) const;

    // Columns within a row: where a position stands, and which position a column is nearest.
    qsizetype columnOf(const Row &row, qsizetype position) const;
    qsizetype columnOf(qsizetype position) const
    {
        return columnOf(row(placeOf(position)), position);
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
    // Where a character stands in the view, and which position a point of it is nearest; in
    // pixels of the view.
    QRect characterRect(const View &view, qsizetype position) const;
    qsizetype positionAt(const View &view, const QPoint &point) const;
    // The character under a point, or -1 where there is none.
    qsizetype characterAt(const View &view, const QPoint &point) const;

    // A character's columns when it starts at a column.
    static qsizetype advance(QChar c, qsizetype column);

private:
    const PaneText *m_text;
    Metrics m_metrics;
};
