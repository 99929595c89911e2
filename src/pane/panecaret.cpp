/*
 * Works out where keys take the caret over the rows of a layout, and keeps the anchor and caret
 * that bound the selection. Asking for a move changes nothing: moveForKey returns a Move, and the
 * positions change only in place, which needs the target together with its atRowEnd. The preferred
 * column is not touched by place, so it has to be set separately from the Move.
 */
#include "panecaret.h"

#include "panelayout.h"
#include "panetext.h"

namespace {

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// Compares the selection's start and length, not its two ends: going from anchor 3, caret 8 to
// anchor 8, caret 3 gives false, while moving an empty selection gives true because its start
// moved.
bool PaneCaret::place(qsizetype anchor, qsizetype caret, bool atRowEnd)
{
    const qsizetype oldStart = selectionStart();
    const qsizetype oldLength = selectionLength();
    anchorPosition = anchor;
    caretPosition = caret;
    caretAtRowEnd = atRowEnd;
    caretColumn = -1;
    return selectionStart() != oldStart || selectionLength() != oldLength;
}

qsizetype PaneCaret::column() const
{
    // A negative column means not known since the last move; the first call after that pays for
    // the scan.
    if (caretColumn < 0)
        caretColumn = layout.columnOf(caretPosition, caretAtRowEnd);
    return caretColumn;
}

std::optional<PaneCaret::Move> PaneCaret::moveForKey(int key, Qt::KeyboardModifiers modifiers,
                                                     int pageRows) const
{
    const PaneText &text = layout.text();
    const bool extend = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Without Shift, Left and Right drop a selection by going to its edge: with 3 to 8 selected,
    // Left lands on 3 and Right on 8.
    const bool collapse = !extend && selectionLength() > 0;
    const PaneLayout::Place place = layout.placeOf(caretPosition, caretAtRowEnd);
    Move move;
    move.keepAnchor = extend;

    switch (key) {
    case Qt::Key_Left:
        if (control || alt) // Alt+Left is Back
            return std::nullopt;
        move.target = collapse ? selectionStart() : previousPosition(caretPosition);
        break;
    case Qt::Key_Right:
        if (control || alt)
            return std::nullopt;
        move.target = collapse ? selectionEnd() : nextPosition(caretPosition);
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown: {
        if (control)
            return std::nullopt;
        // Carrying the first column along lets the caret pass a short row and return to its old
        // column on a longer one.
        move.preferredColumn = preferredColumn < 0 ? column() : preferredColumn;
        const qsizetype step = key == Qt::Key_Up       ? -1
                               : key == Qt::Key_Down   ? 1
                               : key == Qt::Key_PageUp ? -pageRows
                                                       : pageRows;
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown)
            move.scrollRows = step;
        const PaneLayout::Row row = layout.row(layout.moved(place, step));
        move.target = layout.positionAtColumn(row, move.preferredColumn);
        // A wrapped row's end is also the next row's start; without this flag the caret would
        // count as being on the next row.
        move.atRowEnd = move.target == row.end() && !row.lastOfLine;
        move.vertical = true;
        break;
    }
    case Qt::Key_Home:
        move.target = control ? 0 : layout.row(place).start;
        break;
    case Qt::Key_End: {
        const PaneLayout::Row row = layout.row(place);
        move.target = control ? text.length() : row.end();
        move.atRowEnd = !control && !row.lastOfLine;
        break;
    }
    default:
        return std::nullopt;
    }
    return move;
}

std::pair<qsizetype, qsizetype> PaneCaret::wordAt(qsizetype position) const
{
    const PaneText &text = layout.text();
    const qsizetype line = text.lineAt(position);
    const qsizetype lineBegin = text.lineStart(line);
    const qsizetype lineEnd = lineBegin + text.lineLength(line);
    qsizetype begin = position;
    qsizetype end = position;
    // At the line's end the word before is taken instead: in a line "ab cd", position 2 gives (2,
    // 3), the space, and position 5 gives (3, 5).
    if (end < lineEnd && !isWordCharacter(text.at(end))) {
        ++end;
    } else {
        while (begin > lineBegin && isWordCharacter(text.at(begin - 1)))
            --begin;
        while (end < lineEnd && isWordCharacter(text.at(end)))
            ++end;
    }
    return {begin, end};
}

qsizetype PaneCaret::nextPosition(qsizetype position) const
{
    const PaneText &text = layout.text();
    if (position >= text.length())
        return text.length();
    if (text.at(position) == u'\r' && text.at(position + 1) == u'\n')
        return position + 2;
    return position + 1;
}

// Mirrors nextPosition: in "a\r\nb" the caret goes from 1 to 3 and back from 3 to 1.
qsizetype PaneCaret::previousPosition(qsizetype position) const
{
    const PaneText &text = layout.text();
    if (position <= 0)
        return 0;
    if (position >= 2 && text.at(position - 1) == u'\n' && text.at(position - 2) == u'\r')
        return position - 2;
    return position - 1;
}
