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
    explicit PaneCaret(const PaneLayout &paneLayout) : layout(paneLayout) {}

    qsizetype position() const { return caretPosition; }
    qsizetype anchor() const { return anchorPosition; }
    qsizetype selectionStart() const { return qMin(anchorPosition, caretPosition); }
    qsizetype selectionLength() const { return qAbs(caretPosition - anchorPosition); }
    qsizetype selectionEnd() const { return qMax(anchorPosition, caretPosition); }
    // The caret stands at the end of a row that breaks, not at the start of the next one.
    bool atRowEnd() const { return caretAtRowEnd; }

    // Puts the anchor and the caret there; true when that changed the selection.
    bool place(qsizetype anchor, qsizetype caret, bool atRowEnd = false);

    // The caret's column in its row.
    qsizetype column() const;
    // What stands before the caret changed in a way that moves its column (a CR before it
    // became a CR LF).
    void forgetColumn() { caretColumn = -1; }
    // Up and Down keep the column they started from until another move.
    void setPreferredColumn(qsizetype column) { preferredColumn = column; }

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
    const PaneLayout &layout;
    qsizetype anchorPosition = 0;
    qsizetype caretPosition = 0;
    bool caretAtRowEnd = false;
    qsizetype preferredColumn = -1;
    // Kept, because finding it scans its line from the start, which on a line of megabytes
    // would cost every blink of the caret.
    mutable qsizetype caretColumn = -1;
};
