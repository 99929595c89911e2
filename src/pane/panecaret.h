#pragma once

#include <QtCore/qnamespace.h>

#include <optional>
#include <utility>

class PaneLayout;

// The output pane's caret and selection, with no widget: where they stand in the text, and
// where each key moves them. The selection runs between the anchor and the caret; a CR LF is
// one step for the caret, which never stands between the two. Up and Down, Home and End go by
// the visual rows of the layout, as in text editors: where a long line wraps, End puts the caret
// after the last character of the row, shown at the end of that row though the position is the
// one the next row starts at.
class PaneCaret
{
public:
    explicit PaneCaret(const PaneLayout &layout) : m_layout(layout) {}

    qsizetype position() const { return m_caret; }
    qsizetype anchor() const { return m_anchor; }
    qsizetype selectionStart() const { return qMin(m_anchor, m_caret); }
    qsizetype selectionLength() const { return qAbs(m_caret - m_anchor); }
    qsizetype selectionEnd() const { return qMax(m_anchor, m_caret); }
    // The caret stands at the end of a row that breaks, not at the start of the next one.
    bool atRowEnd() const { return m_atRowEnd; }

    // Puts the anchor and the caret there; true when that changed the selection.
    bool place(qsizetype anchor, qsizetype caret, bool atRowEnd = false);

    // The caret's column in its row.
    qsizetype column() const;
    // What stands before the caret changed in a way that moves its column (a CR before it
    // became a CR LF).
    void forgetColumn() { m_column = -1; }
    // Up and Down keep the column they started from until another move.
    void setPreferredColumn(qsizetype column) { m_preferredColumn = column; }

    // What a key does to the caret.
    struct Move
    {
        qsizetype target = 0;
        bool atRowEnd = false;
        bool keepAnchor = false;  // the selection grows or shrinks to the target
        qsizetype scrollRows = 0; // the view moves with a page key, by the same rows
        bool vertical = false;    // Up, Down and the page keys, which keep a column
        qsizetype preferredColumn = -1;
    };
    // The move a key asks for, or none when the key is not the caret's: every key that types,
    // and the ones that belong to the window (Ctrl+C, Ctrl+A).
    std::optional<Move> moveForKey(int key, Qt::KeyboardModifiers modifiers, int pageRows) const;

    // The word at a position, or the one character after it when that is no word: what a
    // double click selects, as (begin, end).
    std::pair<qsizetype, qsizetype> wordAt(qsizetype position) const;

    qsizetype nextPosition(qsizetype position) const;
    qsizetype previousPosition(qsizetype position) const;

private:
    const PaneLayout &m_layout;
    qsizetype m_anchor = 0;
    qsizetype m_caret = 0;
    bool m_atRowEnd = false;
    qsizetype m_preferredColumn = -1;
    // Kept, because finding it scans its line from the start, which on a line of megabytes
    // would cost every blink of the caret.
    mutable qsizetype m_column = -1;
};
