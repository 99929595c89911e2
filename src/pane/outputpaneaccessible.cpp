/*
 * Lets assistive technology read an output pane through Qt's accessible text interface. A factory
 * makes one OutputPaneAccessible per PaneView; it holds no text, caret or selection of its own but
 * asks the pane on each call. Requests for the item before, at or after an offset meet in
 * textItem(), which settles the offset and passes it to rowItem(), lineItem() or pieceItem() by
 * boundary type. The pane counts in qsizetype and the interface in int, so offsets are narrowed on
 * the way out. A failed item search answers with a null string and both offsets at -1.
 */
#include "outputpaneaccessible.h"

#include "panecolours.h"
#include "paneview.h"

#include <QTextBoundaryFinder>

namespace {

// Words, sentences and graphemes are looked for within this many characters on each side of
// the offset, so that a line of many megabytes costs no more than a short one.
constexpr qsizetype SearchReach = 4096;

// Positions past INT_MAX are all reported as INT_MAX: a plain cast would wrap and could hand a
// reader a negative offset.
int clampOffset(qsizetype position)
{
    return int(qMin<qsizetype>(position, INT_MAX));
}

// Sets both offsets as well as returning the text, so a caller never reads offsets left over from
// an earlier request.
QString none(int *startOffset, int *endOffset)
{
    *startOffset = *endOffset = -1;
    return QString();
}

// Line, paragraph and whole-text requests are answered in textItem() before they get here, so the
// default stands for characters. Graphemes keep a base letter and its combining marks, or a
// surrogate pair, together as one.
QTextBoundaryFinder::BoundaryType finderType(QAccessible::TextBoundaryType type)
{
    switch (type) {
    case QAccessible::WordBoundary:
        return QTextBoundaryFinder::Word;
    case QAccessible::SentenceBoundary:
        return QTextBoundaryFinder::Sentence;
    default:
        return QTextBoundaryFinder::Grapheme;
    }
}

// False also when the finder stands inside an item, where Qt gives no boundary reasons at all;
// findItem() relies on that to step back out of the middle of a word.
bool atItemEdge(const QTextBoundaryFinder &finder)
{
    return finder.boundaryReasons()
           & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem);
}

// Steps to the next boundary that starts or ends an item; -1 when there is none.
qsizetype nextItemEdge(QTextBoundaryFinder &finder, qsizetype length)
{
    qsizetype position;
    do {
        // Stops at the end of the text even if no item ends there, so trailing blanks still get a
        // right edge. The test for a position above 0 ends the loop on the finder's -1.
        position = finder.toNextBoundary();
    } while (position > 0 && position < length && !atItemEdge(finder));
    return position;
}

// Positions count from the start of the string searched, not of the pane's text; a start of -1
// means nothing was found.
struct Range
{
    qsizetype start = -1;
    qsizetype end = -1;
};

// The item before, at or after an offset, found the way Qt's own text interfaces find it: an
// item runs between two boundaries that start or end a word (a sentence, a grapheme).
Range findItem(int which, const QString &text, qsizetype offset,
               QTextBoundaryFinder::BoundaryType type)
{
    const qsizetype length = text.size();
    QTextBoundaryFinder finder(type, text);
    finder.setPosition(offset);
    Range range;
    // The stretch between two words counts as an item too. In "ab cd" with offset 0 the next edges
    // are 2 and 3, so the item after is the blank, not "cd".
    if (which > 0) {
        range.start = nextItemEdge(finder, length);
        range.end = range.start < 0 ? -1 : nextItemEdge(finder, length);
        // Also catches an end of -1, when an edge was found but none follows it.
        if (range.start < 0 || range.end <= range.start)
            return {};
        return range;
    }
    // From inside an item this goes back to its start: in "ab cd" offset 4 goes to 3. Both
    // remaining cases build on that place.
    while (!atItemEdge(finder) && finder.position() > 0)
        finder.toPreviousBoundary();
    // The item before ends where the item at the offset starts, so the two adjoin. For offset 4 in
    // "ab cd" that is 2 to 3, the blank, while the item at the offset is 3 to 5.
    if (which < 0) {
        range.end = finder.position();
        if (range.end <= 0)
            return {};
        while (finder.toPreviousBoundary() > 0 && !atItemEdge(finder)) {}
        range.start = qMax<qsizetype>(0, finder.position());
        return range;
    }
    range.start = finder.position();
    // With the start at the very end of the text there is no further edge to look for, and the
    // range is empty rather than missing.
    range.end = range.start < length ? nextItemEdge(finder, length) : range.start;
    if (range.end < 0)
        range.end = length;
    return range;
}

} // namespace

OutputPaneAccessible::OutputPaneAccessible(PaneView *pane)
    : QAccessibleWidget(pane, QAccessible::EditableText)
{}

// The cast needs no check because the constructor takes nothing but a PaneView.
PaneView *OutputPaneAccessible::pane() const
{
    return static_cast<PaneView *>(object());
}

void OutputPaneAccessible::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Qt asks the installed factories about objects of every kind, so null for anything but a
    // PaneView leaves the object to the others. The cast accepts derived classes, OutputPane among
    // them.
    QAccessible::installFactory([](const QString &, QObject *object) -> QAccessibleInterface * {
        if (auto *view = qobject_cast<PaneView *>(object))
            return new OutputPaneAccessible(view);
        return nullptr;
    });
}

QAccessible::Role OutputPaneAccessible::role() const
{
    return QAccessible::EditableText;
}

QAccessible::State OutputPaneAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // The role says editable text, so the state has to say that the user cannot type here.
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

// The value of a text is the text itself: far too much to hand out unasked, and readers take
// it through the text interface.
QString OutputPaneAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return QString();
    return QAccessibleWidget::text(t);
}

void *OutputPaneAccessible::interface_cast(QAccessible::InterfaceType t)
{
    // Qt finds the text interface only through this call. The cast must come before the conversion
    // to void *, since the text interface is a second base and its part of the object may lie at
    // another address.
    if (t == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

void OutputPaneAccessible::selection(int selectionIndex, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
    // No selection, or an index other than 0, reads as the empty range 0 to 0, not as -1.
    if (selectionIndex != 0 || pane()->selectionLength() == 0)
        return;
    *startOffset = clampOffset(pane()->selectionStart());
    *endOffset = clampOffset(pane()->selectionStart() + pane()->selectionLength());
}

int OutputPaneAccessible::selectionCount() const
{
    return pane()->selectionLength() > 0 ? 1 : 0;
}

// The pane has a single selection, so adding one replaces what was selected.
void OutputPaneAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void OutputPaneAccessible::removeSelection(int selectionIndex)
{
    // Selecting nothing at the caret's own position drops the selection without sending the caret
    // elsewhere.
    if (selectionIndex == 0)
        pane()->setSelection(pane()->caretPosition(), 0);
}

void OutputPaneAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    // The offsets may come in either order: 9 and 4 select the 5 characters from 4 on.
    pane()->setSelection(qMin(startOffset, endOffset), qAbs(endOffset - startOffset));
}

int OutputPaneAccessible::cursorPosition() const
{
    return clampOffset(pane()->caretPosition());
}

void OutputPaneAccessible::setCursorPosition(int position)
{
    pane()->setSelection(position, 0);
}

QString OutputPaneAccessible::text(int startOffset, int endOffset) const
{
    const qsizetype length = pane()->paneText().length();
    const qsizetype start = qBound(qsizetype(0), qsizetype(startOffset), length);
    // A negative end means the end of the text, and an end before the start gives an empty string.
    // With 10 characters, 4 and -1 read 4 to 10, while 8 and 3 read nothing.
    const qsizetype end = endOffset < 0 ? length : qBound(start, qsizetype(endOffset), length);
    return pane()->paneText().substring(start, end - start);
}

int OutputPaneAccessible::characterCount() const
{
    return clampOffset(pane()->paneText().length());
}

QString OutputPaneAccessible::textBeforeOffset(int offset,
                                               QAccessible::TextBoundaryType boundaryType,
                                               int *startOffset, int *endOffset) const
{
    return textItem(Item::Before, offset, boundaryType, startOffset, endOffset);
}

QString OutputPaneAccessible::textAfterOffset(int offset,
                                              QAccessible::TextBoundaryType boundaryType,
                                              int *startOffset, int *endOffset) const
{
    return textItem(Item::After, offset, boundaryType, startOffset, endOffset);
}

QString OutputPaneAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                           int *startOffset, int *endOffset) const
{
    return textItem(Item::At, offset, boundaryType, startOffset, endOffset);
}

QString OutputPaneAccessible::textItem(Item which, int offset,
                                       QAccessible::TextBoundaryType boundaryType, int *startOffset,
                                       int *endOffset) const
{
    // By convention -1 stands for the end of the text and -2 for the caret.
    const qsizetype length = pane()->paneText().length();
    const qsizetype at = offset == -1 ? length : offset == -2 ? pane()->caretPosition() : offset;
    // An offset equal to the length is let through, since the caret can stand there; other
    // negative offsets and an empty pane have no item.
    if (at < 0 || at > length || length == 0)
        return none(startOffset, endOffset);

    switch (boundaryType) {
    case QAccessible::LineBoundary:
        return rowItem(which, at, startOffset, endOffset);
    case QAccessible::ParagraphBoundary: // a paragraph of plain text is its line
        return lineItem(which, at, startOffset, endOffset);
    case QAccessible::NoBoundary:
        // The whole text is one item, so nothing lies before or after it.
        if (which != Item::At)
            return none(startOffset, endOffset);
        *startOffset = 0;
        *endOffset = clampOffset(length);
        return pane()->paneText().text();
    default:
        return pieceItem(which, at, boundaryType, startOffset, endOffset);
    }
}

// Lines are the pane's own display lines, each with its line end.
QString OutputPaneAccessible::lineItem(Item which, qsizetype offset, int *startOffset,
                                       int *endOffset) const
{
    const PaneText &text = pane()->paneText();
    qsizetype line = text.lineAt(offset);
    if (which == Item::Before) {
        if (line == 0)
            return none(startOffset, endOffset);
        --line;
    } else if (which == Item::After) {
        if (line + 1 >= text.lineCount())
            return none(startOffset, endOffset);
        ++line;
    }
    const qsizetype start = text.lineStart(line);
    // Ending at the next line's start takes the line end in: in "ab\r\ncd" the first line is 0 to
    // 4. The last line has no next one and runs to the end of the text.
    const qsizetype end = line + 1 < text.lineCount() ? text.lineStart(line + 1) : text.length();
    *startOffset = clampOffset(start);
    *endOffset = clampOffset(end);
    return text.substring(start, end - start);
}

// A line as the pane shows it: with wrap on, one row of a long line; the row a line ends with
// holds its line end.
QString OutputPaneAccessible::rowItem(Item which, qsizetype offset, int *startOffset,
                                      int *endOffset) const
{
    const PaneLayout &layout = pane()->layout();
    if (!layout.wraps())
        return lineItem(which, offset, startOffset, endOffset);
    const PaneLayout::Place at = layout.placeOf(offset);
    const PaneLayout::Place place = layout.moved(at, int(which));
    // A place that did not move means there is no row in that direction; without this test the
    // first or last row would be handed out again as its own neighbour.
    if (place == at && which != Item::At)
        return none(startOffset, endOffset);
    const PaneText &text = pane()->paneText();
    const PaneLayout::Row row = layout.row(place);
    // A row inside a wrapped line stops where the next row begins, so reading row after row
    // neither skips nor repeats text.
    const qsizetype end = !row.lastOfLine                     ? row.end()
                          : place.line + 1 < text.lineCount() ? text.lineStart(place.line + 1)
                                                              : text.length();
    *startOffset = clampOffset(row.start);
    *endOffset = clampOffset(end);
    return text.substring(row.start, end - row.start);
}

QString OutputPaneAccessible::pieceItem(Item which, qsizetype offset,
                                        QAccessible::TextBoundaryType boundaryType,
                                        int *startOffset, int *endOffset) const
{
    const PaneText &text = pane()->paneText();
    // The end of the text is a valid caret place but has no character at it.
    if (which == Item::At && boundaryType == QAccessible::CharBoundary && offset == text.length())
        return none(startOffset, endOffset);
    const bool atEdge = which == Item::Before  ? offset == 0
                        : which == Item::After ? offset == text.length()
                                               : false;
    if (atEdge)
        return none(startOffset, endOffset);

    // For offset 10000 in a text of 20000 characters the window is 5904 to 14096, and the offset
    // becomes 4096 within it. Offsets found are shifted back by the window's start. An item that
    // reaches past the window is cut at its edge.
    const qsizetype from = qMax<qsizetype>(0, offset - SearchReach);
    const qsizetype to = qMin(text.length(), offset + SearchReach);
    const QString window = text.substring(from, to - from);
    const Range range = findItem(int(which), window, offset - from, finderType(boundaryType));
    if (range.start < 0)
        return none(startOffset, endOffset);
    *startOffset = clampOffset(from + range.start);
    *endOffset = clampOffset(from + range.end);
    return window.mid(range.start, range.end - range.start);
}

QRect OutputPaneAccessible::characterRect(int offset) const
{
    // The end of the text is allowed, so that a reader can ask where the caret is when it stands
    // after the last character.
    if (offset < 0 || offset > pane()->paneText().length())
        return QRect();
    const QRect local = pane()->characterRect(offset);
    // The pane answers in viewport coordinates, accessibility clients expect screen ones;
    // offsetAtPoint() converts the other way.
    return QRect(pane()->viewport()->mapToGlobal(local.topLeft()), local.size());
}

int OutputPaneAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = pane()->viewport()->mapFromGlobal(point);
    if (!pane()->viewport()->rect().contains(local))
        return -1;
    return clampOffset(pane()->positionAt(local));
}

void OutputPaneAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    // The end is brought into view first and the start last, so that the start is what stays
    // visible when the range does not fit the view.
    pane()->scrollToShow(qMax(endIndex, startIndex));
    pane()->scrollToShow(startIndex);
}

// The colours of the run of one style around the offset, in the names and forms Qt's
// accessibility bridges hand on (on Linux as AT-SPI's fg-color and bg-color, "r,g,b").
QString OutputPaneAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    const PaneText &text = pane()->paneText();
    // Here -1 and -2 have no special meaning, unlike in textItem(): an offset outside the text
    // gives an empty range at the nearer end and no attributes.
    if (offset < 0 || offset >= text.length()) {
        *startOffset = *endOffset =
            clampOffset(qBound(qsizetype(0), qsizetype(offset), text.length()));
        return QString();
    }
    // The range tells a reader how far these attributes hold, so it can go on from the end offset
    // to the next style instead of asking for each character.
    const PaneText::StyledRange range = text.styleAt(offset);
    *startOffset = clampOffset(range.start);
    *endOffset = clampOffset(range.start + range.length);
    const auto rgb = [](const QColor &colour) {
        return QStringLiteral("rgb(%1,%2,%3)")
            .arg(QString::number(colour.red()), QString::number(colour.green()),
                 QString::number(colour.blue()));
    };
    QString attributes = QStringLiteral("color:%1;background-color:%2;")
                             .arg(rgb(PaneColours::shownForeground(range.style)),
                                  rgb(PaneColours::shownBackground(range.style)));
    if (range.style.bold)
        attributes += QStringLiteral("font-weight:bold;");
    return attributes;
}
