/*
 * Turns text positions, rows, columns and view pixels into one another for a pane that may wrap
 * its lines. The pixel queries at the end go through moved, placeOf and row, and these ask rowsOf
 * for the kept checkpoints of a line and walk the few rows from the nearest one with nextRowStart.
 * With wrapping off nothing is kept, and a row is simply a line. The kept rows are mutable, so
 * even const queries write to them, and they hold for one text and one wrap width only, which is
 * why setText and setWrapColumns empty them.
 */
#include "panelayout.h"

#include "panetext.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Lines wrapped are kept up to this many; past it, only the long ones, which cost most to wrap
// again, stay.
constexpr size_t MostKeptLines = 8192;
constexpr qsizetype LongLine = 65536;
// The most the scroll bar divides a line into.
constexpr int MostScrollScale = 64;

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// One overload for each storage width, so that the generic lambda in nextRowStart compiles for
// both.
bool holdsTab(const uchar *data, qsizetype count)
{
    return std::memchr(data, '\t', size_t(count)) != nullptr;
}

bool holdsTab(const char16_t *data, qsizetype count)
{
    return std::find(data, data + count, u'\t') != data + count;
}

} // namespace

// A tab that already stands on a multiple of the tab width still moves on a whole stop. With stops
// every 8 columns, a tab at column 10 leads to 16, and one at 16 leads to 24.
qsizetype PaneLayout::advance(QChar c, qsizetype column)
{
    return c == u'\t' ? (column / PaneText::TabWidth + 1) * PaneText::TabWidth : column + 1;
}

// Kept rows are found by absolute line number, which another text would use again for other lines,
// so they must go. noticeRows can stay, as rowsOf fills it anew at each use.
void PaneLayout::setText(const PaneText &text)
{
    paneText = &text;
    wrappedLines.clear();
}

void PaneLayout::setWrapColumns(qsizetype columns)
{
    // Setting the same width again must not throw away the wrapping of long lines.
    if (columns == wrapWidth)
        return;
    wrapWidth = columns;
    wrappedLines.clear();
}

// A column that fits only in part does not count: 100 pixels at 8 a character give (100 - 4) / 8 =
// 12. The result is at least 1, since a wrap width of 0 would mean no wrapping.
qsizetype PaneLayout::columnsIn(int width) const
{
    return qMax(1, (width - 2 * Margin) / cell.charWidth);
}

// Needs a wrap width above 0. The result always lies past start when start is before limit, and
// the loops that step through rows rely on that to end. The answer depends on at most width + 1
// characters, so text added later does not move a break already found.
qsizetype PaneLayout::nextRowStart(qsizetype start, qsizetype limit) const
{
    const qsizetype width = wrapWidth;
    // Past width + 1 characters the row has overflowed, whatever they are.
    const qsizetype count = qMin(limit - start, width + 1);
    qsizetype result = limit;
    qsizetype column = 0;
    qsizetype position = start;
    qsizetype breakAfter = -1; // after the last blank among the columns before the width
    paneText->visitStorage(start, count, [&](qsizetype from, const auto *data, qsizetype run) {
        // Without a tab every character is a column: the row ends at the width, or after a
        // blank at most BreakReach columns before it. Nearly every row is such a row.
        if (from == start && run == count && !holdsTab(data, run)) {
            // Past this test count is width + 1, so data[width] can be read. With a width of 80, a
            // blank there stays on the upper row, which then holds 81 characters; otherwise the
            // last blank among offsets 60 to 79 decides, and one at 70 starts the next row at 71.
            if (count <= width)
                return false; // the rest fits
            if (data[width] == u' ') {
                result = start + width + 1;
                return false;
            }
            result = start + width;
            for (qsizetype k = width - 1; k >= qMax<qsizetype>(0, width - BreakReach); --k) {
                if (data[k] == u' ') {
                    result = start + k + 1;
                    break;
                }
            }
            return false;
        }
        // The slower way, for tabs or a row spread over several stretches of storage. The column,
        // the position and the last break seen carry over from one stretch to the next.
        for (qsizetype i = 0; i < run; ++i, ++position) {
            const char16_t c = data[i];
            const qsizetype next =
                c == u'\t' ? (column / PaneText::TabWidth + 1) * PaneText::TabWidth : column + 1;
            if (next > width) {
                // A row holds one character at least, and a blank that does not fit stays on it.
                if (isBlank(c) || position == start)
                    result = position + 1;
                else
                    result = breakAfter > start ? breakAfter : position;
                return false;
            }
            if (isBlank(c) && column >= width - BreakReach)
                breakAfter = position + 1;
            column = next;
        }
        return true;
    });
    return result;
}

// The reference returned holds only until the next call, which may drop the entry or overwrite
// noticeRows. The key is the line's number plus the lines dropped so far, so a line keeps its
// entry while others leave the front.
const PaneLayout::LineRows &PaneLayout::rowsOf(qsizetype line) const
{
    const PaneText::Origin origin = paneText->origin();
    const qsizetype lineStart = paneText->lineStart(line);
    const qsizetype length = paneText->lineLength(line);
    const qsizetype absoluteStart = lineStart + origin.characters;
    const LineRows fresh {absoluteStart, 0, 1, {{0, 0}}};
    // The notice of dropped lines is short, and its count changes: it is wrapped each time.
    const bool isNotice = line == 0 && origin.noticeLength > 0;
    // Done before the lookup below, so that the entry about to be returned is not the one erased.
    // When the long lines alone are too many, all go.
    if (!isNotice && wrappedLines.size() > MostKeptLines) {
        for (auto kept = wrappedLines.begin(); kept != wrappedLines.end();)
            kept = kept->second.length < LongLine ? wrappedLines.erase(kept) : std::next(kept);
        if (wrappedLines.size() > MostKeptLines)
            wrappedLines.clear();
    }
    LineRows &rows = isNotice ? noticeRows : wrappedLines[line + origin.lines];
    // An entry just made by the lookup has no checkpoints, which tells it from a line already
    // wrapped.
    if (isNotice || rows.checkpoints.empty()) {
        rows = fresh;
    } else if (rows.absoluteStart != absoluteStart) {
        // How many characters the line lost at its front: wrapped from absolute position 1000 and
        // now starting at 1300, it lost 300. A cut beyond what was wrapped leaves nothing to keep.
        const qsizetype cut = absoluteStart - rows.absoluteStart;
        if (cut > 0 && cut <= rows.length)
            keepRowsAfterCut(rows, lineStart, cut);
        else
            rows = fresh;
    }
    // A fresh entry has length 0 and so is wrapped here; an empty line already has its one row.
    // For a line that grew, only the rows after the last checkpoint are wrapped again.
    if (rows.length != length) {
        rows.length = length;
        wrapFrom(rows, lineStart, rows.checkpoints.size() - 1);
    }
    return rows;
}

// Rows from a checkpoint to the end of what the line holds now; the checkpoints before it stay.
void PaneLayout::wrapFrom(LineRows &rows, qsizetype lineStart, size_t checkpoint) const
{
    rows.checkpoints.resize(checkpoint + 1);
    const qsizetype lineEnd = lineStart + rows.length;
    qsizetype start = lineStart + rows.checkpoints.back().offset;
    qsizetype row = rows.checkpoints.back().row;
    for (;;) {
        const qsizetype next = nextRowStart(start, lineEnd);
        // Testing for the end before counting keeps a line whose last blank ends it exactly from
        // gaining an empty row.
        if (next >= lineEnd)
            break;
        start = next;
        ++row;
        // Counted from the last checkpoint and not in multiples of the row number, because a cut
        // shifts the numbers: checkpoints may then stand at rows 0, 27 and 91.
        if (row - rows.checkpoints.back().row == CheckpointRows)
            rows.checkpoints.push_back({start - lineStart, row});
    }
    rows.rows = row + 1;
}

// The first line kept lost its beginning to the pane's bound. Its rows from the first checkpoint
// after the cut stay as they were, so that a line of many megabytes is not wrapped again each
// time its front goes; what comes before that checkpoint is wrapped anew, up to it.
void PaneLayout::keepRowsAfterCut(LineRows &rows, qsizetype lineStart, qsizetype cut) const
{
    const auto kept = std::lower_bound(
        rows.checkpoints.begin(), rows.checkpoints.end(), cut,
        [](const Checkpoint &checkpoint, qsizetype offset) { return checkpoint.offset < offset; });
    // This is the old length less the cut, not the present one, so rowsOf still sees text that
    // arrived meanwhile and wraps it.
    const qsizetype length = rows.length - cut;
    const qsizetype absoluteStart = rows.absoluteStart + cut;
    if (kept == rows.checkpoints.end()) {
        rows = {absoluteStart, length, 1, {{0, 0}}};
        wrapFrom(rows, lineStart, 0);
        return;
    }
    // With a cut of 3000 and a checkpoint at offset 5120, row 64, the limit is 2120 characters
    // into the line. At 80 columns without blanks that takes 27 rows, the last one short, so the
    // shift is 27 - 64 = -37, and a checkpoint at row 128 becomes row 91.
    const qsizetype limit = lineStart + kept->offset - cut;
    qsizetype before = 0;
    for (qsizetype start = lineStart; start < limit; ++before)
        start = nextRowStart(start, limit);
    const qsizetype shift = before - kept->row;
    std::vector<Checkpoint> checkpoints;
    // With no rows before it, the kept checkpoint itself lands at offset 0 and row 0, and a second
    // one there would be a duplicate.
    if (before > 0)
        checkpoints.push_back({0, 0});
    for (auto checkpoint = kept; checkpoint != rows.checkpoints.end(); ++checkpoint)
        checkpoints.push_back({checkpoint->offset - cut, checkpoint->row + shift});
    rows.checkpoints = std::move(checkpoints);
    rows.rows += shift;
    rows.length = length;
    rows.absoluteStart = absoluteStart;
}

// The first checkpoint is 0 by row and by offset, so for a value from 0 up there is always one
// before next. Callers must wrap up to the limit given and not to the line's end: after a cut the
// row before a checkpoint may be shorter than the width asks for, and only the limit ends it
// there.
PaneLayout::Stretch PaneLayout::stretchOf(const LineRows &rows, qsizetype lineStart,
                                          qsizetype lineEnd, qsizetype Checkpoint::*by,
                                          qsizetype value) const
{
    const auto next = std::upper_bound(
        rows.checkpoints.begin(), rows.checkpoints.end(), value,
        [by](qsizetype wanted, const Checkpoint &checkpoint) { return wanted < checkpoint.*by; });
    const Checkpoint &from = *std::prev(next);
    return {lineStart + from.offset, from.row,
            next == rows.checkpoints.end() ? lineEnd : lineStart + next->offset};
}

qsizetype PaneLayout::rowCount(qsizetype line) const
{
    return wraps() ? rowsOf(line).rows : 1;
}

PaneLayout::Row PaneLayout::row(Place place) const
{
    const qsizetype lineStart = paneText->lineStart(place.line);
    const qsizetype lineEnd = lineStart + paneText->lineLength(place.line);
    if (!wraps())
        return {place.line, 0, lineStart, lineEnd - lineStart, true};
    const LineRows &rows = rowsOf(place.line);
    // An index past the line's rows, as after a change of width, gives the last row.
    const qsizetype index = qBound<qsizetype>(0, place.index, rows.rows - 1);
    const Stretch stretch = stretchOf(rows, lineStart, lineEnd, &Checkpoint::row, index);
    qsizetype start = stretch.start;
    for (qsizetype row = stretch.row; row < index; ++row)
        start = nextRowStart(start, stretch.limit);
    const bool last = index == rows.rows - 1;
    const qsizetype end = last ? lineEnd : nextRowStart(start, stretch.limit);
    return {place.line, index, start, end - start, last};
}

PaneLayout::Place PaneLayout::placeOf(qsizetype position, bool atRowEnd) const
{
    const qsizetype line = paneText->lineAt(position);
    if (!wraps())
        return {line, 0};
    const qsizetype lineStart = paneText->lineStart(line);
    const qsizetype lineEnd = lineStart + paneText->lineLength(line);
    const LineRows &rows = rowsOf(line);
    const Stretch stretch =
        stretchOf(rows, lineStart, lineEnd, &Checkpoint::offset,
                  qBound(qsizetype(0), position - lineStart, lineEnd - lineStart));
    // The upper row belongs to the stretch before, which the loop below cannot go back to. The
    // start of row 64 with atRowEnd gives row 63.
    if (atRowEnd && position == stretch.start && stretch.row > 0)
        return {line, stretch.row - 1};
    qsizetype start = stretch.start;
    qsizetype row = stretch.row;
    while (row < rows.rows - 1) {
        const qsizetype next = nextRowStart(start, stretch.limit);
        if (next > position || (atRowEnd && next == position))
            break;
        start = next;
        ++row;
    }
    return {line, row};
}

// Crosses a line at a time, not a row. Four rows on from row 1 of a three-row line, one is left in
// it; reaching the next line's first row uses up two, and two remain. Past either end of the text
// it stops at the first or last row.
PaneLayout::Place PaneLayout::moved(Place place, qsizetype rows) const
{
    const qsizetype lastLine = paneText->lineCount() - 1;
    if (!wraps())
        return {qBound<qsizetype>(0, place.line + rows, lastLine), 0};
    place.line = qBound<qsizetype>(0, place.line, lastLine);
    place.index = qBound<qsizetype>(0, place.index, rowCount(place.line) - 1);
    while (rows > 0) {
        const qsizetype left = rowCount(place.line) - 1 - place.index;
        if (rows <= left || place.line == lastLine) {
            place.index += qMin(rows, left);
            break;
        }
        rows -= left + 1;
        place = {place.line + 1, 0};
    }
    while (rows < 0) {
        if (-rows <= place.index || place.line == 0) {
            place.index = qMax<qsizetype>(0, place.index + rows);
            break;
        }
        rows += place.index + 1;
        place.line -= 1;
        place.index = rowCount(place.line) - 1;
    }
    return place;
}

// A page of 10 rows goes back 9 from the last row; a page below 1 counts as 1.
PaneLayout::Place PaneLayout::lastTop(int pageRows) const
{
    const qsizetype lastLine = paneText->lineCount() - 1;
    return moved({lastLine, rowCount(lastLine) - 1}, -(qMax(1, pageRows) - 1));
}

qsizetype PaneLayout::rowsFrom(Place top, Place place) const
{
    if (!wraps())
        return place.line - top.line;
    // Swapped once at most, as the inner call has its places in order.
    if (place < top)
        return -rowsFrom(place, top);
    if (place.line == top.line)
        return place.index - top.index;
    qsizetype rows = rowCount(top.line) - top.index;
    const qsizetype counted = qMin(place.line, top.line + CountedLines);
    for (qsizetype line = top.line + 1; line < counted; ++line)
        rows += rowCount(line);
    return rows + (place.line - counted) + place.index;
}

// Halves the steps until the whole range fits an int: 50 million lines at 64 steps would pass
// INT_MAX, so they get 32.
int PaneLayout::scrollScale() const
{
    if (!wraps())
        return 1;
    int scale = MostScrollScale;
    while (scale > 1 && qint64(paneText->lineCount()) * scale > INT_MAX)
        scale /= 2;
    return scale;
}

int PaneLayout::scrollValue(Place place) const
{
    const int scale = scrollScale();
    qint64 value = qint64(place.line) * scale;
    if (scale > 1) {
        const qsizetype rows = rowCount(place.line);
        value += qint64(qBound<qsizetype>(0, place.index, rows - 1)) * scale / rows;
    }
    return int(qMin<qint64>(value, INT_MAX));
}

PaneLayout::Place PaneLayout::placeAtScrollValue(int value) const
{
    const int scale = scrollScale();
    const qsizetype line =
        qBound<qsizetype>(0, qsizetype(value / scale), paneText->lineCount() - 1);
    if (scale == 1)
        return {line, 0};
    const qsizetype rows = rowCount(line);
    // The first row whose own value is this one's.
    const qsizetype index = (qint64(value % scale) * rows + scale - 1) / scale;
    return {line, qMin(index, rows - 1)};
}

qsizetype PaneLayout::columnOf(const Row &row, qsizetype position) const
{
    qsizetype column = 0;
    paneText->visitRange(row.start, position - row.start,
                         [&column](const QChar *chars, qsizetype count) {
                             for (qsizetype i = 0; i < count; ++i)
                                 column = advance(chars[i], column);
                             return true;
                         });
    return column;
}

// A tab over columns 3 to 7 has its middle at 5.5: column 5 gives the position before it, column 6
// the one after. A column past the row gives the row's end.
qsizetype PaneLayout::positionAtColumn(const Row &row, qsizetype column) const
{
    qsizetype result = row.end();
    qsizetype position = row.start;
    qsizetype at = 0;
    paneText->visitRange(row.start, row.length, [&](const QChar *chars, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype next = advance(chars[i], at);
            // The nearer edge of the character wins.
            if (2 * column < at + next) {
                result = position;
                return false;
            }
            at = next;
            ++position;
        }
        return true;
    });
    return result;
}

// Unlike positionAtColumn, every column of a tab gives the tab itself. A negative column would
// give the first character, so characterAt turns those away first.
qsizetype PaneLayout::characterAtColumn(const Row &row, qsizetype column) const
{
    qsizetype result = -1;
    qsizetype position = row.start;
    qsizetype at = 0;
    paneText->visitRange(row.start, row.length, [&](const QChar *chars, qsizetype count) {
        for (qsizetype i = 0; i < count; ++i, ++position) {
            at = advance(chars[i], at);
            if (column < at) {
                result = position;
                return false;
            }
        }
        return true;
    });
    return result;
}

qsizetype PaneLayout::widestRowColumns() const
{
    return wraps() ? wrapWidth : paneText->longestLineColumns();
}

QRect PaneLayout::characterRect(const View &view, qsizetype position, bool atRowEnd) const
{
    const Place place = placeOf(position, atRowEnd);
    const Row shown = row(place);
    const qsizetype column = columnOf(shown, position);
    // At the row's end there is no character to read, and the rectangle is one column wide.
    const QChar c = position < shown.end() ? paneText->at(position) : QChar();
    const qsizetype width = c == u'\t' ? advance(c, column) - column : 1;
    return QRect(int(Margin + column * cell.charWidth - view.xOffset),
                 int(rowsFrom(view.top, place) * cell.lineHeight), int(width * cell.charWidth),
                 cell.lineHeight);
}

PaneLayout::Hit PaneLayout::hitAt(const View &view, const QPoint &point) const
{
    // A point above the view takes the row before the top one, and one below the text the last
    // row, since moved stays within the text.
    const Place place = moved(view.top, point.y() < 0 ? -1 : point.y() / cell.lineHeight);
    const Row shown = row(place);
    const int x = point.x() + view.xOffset - Margin;
    // Half a cell is added to find the nearest column edge: with 10 pixels a character, x 14 gives
    // column 1 and x 15 column 2.
    const qsizetype column = qMax(0, (x + cell.charWidth / 2) / cell.charWidth);
    const qsizetype position = positionAtColumn(shown, column);
    return {position, position == shown.end() && !shown.lastOfLine};
}

qsizetype PaneLayout::characterAt(const View &view, const QPoint &point) const
{
    if (point.y() < 0)
        return -1;
    const qsizetype rows = point.y() / cell.lineHeight;
    const Place place = moved(view.top, rows);
    // moved stops at the last row, so covering fewer rows than asked means the point lies below
    // the text.
    if (rowsFrom(view.top, place) < rows)
        return -1; // below the last row
    const int x = point.x() + view.xOffset - Margin;
    // Tested before the division, which rounds towards zero and would put a point just left of the
    // text on column 0.
    if (x < 0)
        return -1;
    return characterAtColumn(row(place), x / cell.charWidth);
}
