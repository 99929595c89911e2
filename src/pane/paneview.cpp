/*
 * Turns Qt's events into calls on the caret, layout, scrolling and link objects, then repaints
 * from the state they hold. New text goes through textAdded() and a short timer to
 * applyPendingText(), which updates the scroll ranges and follows the end if the view stood there.
 * Keys and the mouse go through moveCaret() to setAnchorAndCaret(), which repaints, reports to
 * assistive technology and signals a changed selection. Whether the view is at its end has to be
 * asked before the ranges or the rows change, as the answer may differ afterwards.
 */
#include "paneview.h"

#include "outputpaneaccessible.h"
#include "panecolours.h"
#include "panepainter.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Text that arrives in a burst is laid out and painted at most once per interval.
constexpr int PendingTextInterval = 20;

// What a view shows until it is given a text.
const PaneText &nothing()
{
    // Built on the first call, shared by all views and kept until the program ends, as paneText()
    // hands out a reference to it.
    static const PaneText empty;
    return empty;
}

} // namespace

PaneView::PaneView(QWidget *parent)
    : QAbstractScrollArea(parent), textLayout(nothing()), findHighlight(nothing())
{
    setFont(PanePainter::designedFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, PaneColours::Background);
    colours.setColor(QPalette::Text, PaneColours::Foreground);
    setPalette(colours);
    setFocusPolicy(Qt::StrongFocus);
    // Bars that never come and go keep the viewport's width independent of the text's length, so
    // wrapping cannot alter the width it wraps to.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true); // for the link under the pointer
    updateMetrics();
    scrolling.updateRanges();
    // With wrap on the bar counts lines; its arrows and page steps go by rows.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { scrolling.takeAction(action); });
    OutputPaneAccessible::install();
}

void PaneView::showText(const PaneText &text, const PanePages::Place &at, qsizetype replacedLength)
{
    // The ranges are worked out afresh below, so a batch still waiting for the former text has
    // nothing left to do.
    pendingTimer.stop();
    // Has to come before setAnchorAndCaret(), which sends the report this removal belongs to.
    accessibleEvents.removedFromStart(replacedLength);
    textLayout.setText(text); // the rows it knew are gone
    findHighlight.setText(&text);
    setAnchorAndCaret(at.anchor, at.caret, at.atRowEnd);
    textCaret.setPreferredColumn(-1);
    if (links.forget())
        hoveredLinkChanged();
    // The ranges come before the two positions, because a scroll bar cuts a value to the range it
    // has at that moment.
    scrolling.updateRanges();
    scrolling.setTop(at.top);
    horizontalScrollBar()->setValue(at.xOffset);
}

PanePages::Place PaneView::place() const
{
    return {textCaret.anchor(), textCaret.position(), textCaret.atRowEnd(), scrolling.top(),
            horizontalScrollBar()->value()};
}

void PaneView::followTextDroppedFromFront(const PaneText::Origin &before)
{
    const PaneText &text = paneText();
    // For a reader the text before the new origin is gone from the start, notice and all.
    const qint64 shift = text.origin().characters - before.characters;
    // With an origin of 1000 characters before and 1600 now, 600 are reported as removed. With an
    // unchanged origin there is nothing to report.
    if (shift > 0)
        textRemovedFromStart(qsizetype(shift));
    scrolling.keepTopAfterDrop(before);
    // Both ends are counted from the old origin and have to be mapped, or the selection would
    // slide onto later text.
    setAnchorAndCaret(text.mapPosition(before, textCaret.anchor()),
                      text.mapPosition(before, textCaret.position()));
}

// Places the caret directly instead of through setAnchorAndCaret(), so nothing is reported to
// assistive technology here, and selectionChanged() goes out even if the caret was already at the
// end.
void PaneView::putCaretAtEnd()
{
    // The repaint comes with the text's own batched update.
    textCaret.place(paneText().length(), paneText().length());
    caretShown = true;
    emit selectionChanged();
}

void PaneView::setSelection(qsizetype start, qsizetype length)
{
    // The start is bounded first because the room for the length depends on it. In a text of 10
    // characters, start 8 and length 5 become 8 and 2, with the caret at 10.
    start = qBound(qsizetype(0), start, paneText().length());
    length = qBound(qsizetype(0), length, paneText().length() - start);
    setAnchorAndCaret(start, start + length);
    textCaret.setPreferredColumn(-1);
    restartBlink();
    ensureCaretVisible();
}

void PaneView::selectAll()
{
    setSelection(0, paneText().length());
    // setSelection() leaves the primary selection alone, so the user's action needs this call.
    offerSelection();
}

void PaneView::setFindHighlight(const QString &needle, Qt::CaseSensitivity sensitivity)
{
    if (needle == findHighlight.needle() && sensitivity == findHighlight.sensitivity())
        return;
    findHighlight.setNeedle(needle, sensitivity);
    viewport()->update();
}

void PaneView::setWrapLongLines(bool wrap)
{
    scrolling.setWrapping(wrap);
    // The row breaks may have moved, so a column worked out for the old rows no longer holds.
    textCaret.forgetColumn();
}

void PaneView::textAdded()
{
    // A running timer is not started again, or a steady stream of text would put off its display
    // for as long as it lasted. Pieces arriving at 0, 5 and 15 ms are shown together at about 20
    // ms.
    if (!pendingTimer.isActive())
        pendingTimer.start(PendingTextInterval, this);
}

void PaneView::applyPendingText()
{
    // A QBasicTimer repeats until stopped. This also cancels the waiting batch when
    // ensureVisible() calls here early.
    pendingTimer.stop();
    // Asked before the ranges grow: afterwards the old end is no longer the end, and the view
    // would stop following.
    const bool follow = isScrolledToEnd();
    scrolling.updateRanges();
    if (follow)
        scrolling.followEnd();
    viewport()->update();
    // The text under a pointer that rests over a following view has changed.
    if (links.recheck(scrolling.view()))
        hoveredLinkChanged();
    reportToAssistiveTechnology();
    batchShown();
}

void PaneView::textRemovedFromStart(qsizetype count)
{
    accessibleEvents.removedFromStart(count);
    textAdded(); // the next batch carries the report
}

// Once per batch, so that text arriving in many small pieces makes few events.
void PaneView::reportToAssistiveTechnology()
{
    accessibleEvents.report(paneText(), textCaret.position(), textCaret.selectionStart(),
                            textCaret.selectionEnd());
}

void PaneView::updateMetrics()
{
    const QFontMetrics metrics(font());
    // The advance of an "x" serves as the character width. Width and row height are at least 1, so
    // a font that reports 0 still gives characters and rows some extent.
    textLayout.setMetrics({qMax(1, metrics.horizontalAdvance(QLatin1Char('x'))),
                           qMax(1, metrics.lineSpacing()), metrics.ascent(), metrics.descent()});
}

// Repaints and reports on each call, but signals only when place() tells of a change. The
// positions are not bounded here; setSelection() and moveCaret() do that beforehand.
void PaneView::setAnchorAndCaret(qsizetype anchor, qsizetype caret, bool atRowEnd)
{
    const bool changed = textCaret.place(anchor, caret, atRowEnd);
    viewport()->update();
    reportToAssistiveTechnology();
    if (changed)
        emit selectionChanged();
}

void PaneView::moveCaret(qsizetype position, bool keepAnchor, bool atRowEnd)
{
    position = qBound(qsizetype(0), position, paneText().length());
    // With the anchor at 4 and a target of 9, keeping the anchor selects 4 to 9; otherwise both go
    // to 9 and nothing is selected.
    setAnchorAndCaret(keepAnchor ? textCaret.anchor() : position, position, atRowEnd);
    restartBlink();
    ensureCaretVisible();
}

void PaneView::scrollToShow(qsizetype position)
{
    position = qBound(qsizetype(0), position, paneText().length());
    ensureVisible(position, textLayout.columnOf(position));
}

void PaneView::ensureVisible(qsizetype position, qsizetype column, bool atRowEnd)
{
    // The ranges do not cover waiting text yet, so a position in it could not be scrolled to.
    // Following the end may move the view here, before show() brings the position into sight.
    if (pendingTimer.isActive())
        applyPendingText();
    scrolling.show(textLayout.placeOf(position, atRowEnd), column);
}

void PaneView::restartBlink()
{
    caretShown = true;
    // The flash time covers a whole cycle, so each phase gets half: 1000 ms gives 500 shown and
    // 500 hidden. Zero or less means no blinking, and the caret stays shown.
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        blinkTimer.start(flash / 2, this);
    else
        blinkTimer.stop();
}

// Emits on each call, so callers come here only after links has told of a change.
void PaneView::hoveredLinkChanged()
{
    const FoundLink link = links.hovered();
    viewport()->setCursor(link.isValid() ? Qt::PointingHandCursor : Qt::IBeamCursor);
    viewport()->update();
    emit linkHovered(links.text(link));
}

// The Menu key comes as a context-menu event at the mouse pointer; the menu goes to the caret,
// where the keys are.
void PaneView::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        return requestMenuAtCaret();
    emit contextMenuRequested(event->globalPos(), linkAtPoint(event->pos()));
}

void PaneView::requestMenuAtCaret()
{
    // Scrolling comes first, since it changes where the caret's rectangle lies in the viewport and
    // so where the menu opens.
    ensureCaretVisible();
    const QRect caret =
        textLayout.characterRect(scrolling.view(), textCaret.position(), textCaret.atRowEnd());
    emit contextMenuRequested(viewport()->mapToGlobal(caret.bottomLeft()), links.atCaret());
}

bool PaneView::viewportEvent(QEvent *event)
{
    // No mouse move follows once the pointer has left, so without this the last link would stay
    // underlined.
    if (event->type() == QEvent::Leave && links.pointerLeft())
        hoveredLinkChanged();
    return QAbstractScrollArea::viewportEvent(event);
}

void PaneView::scrollContentsBy(int dx, int dy)
{
    if (dy != 0)
        scrolling.barMoved();
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    // The text moves under a resting pointer without a mouse event. The check comes after
    // barMoved(), as it needs the new view.
    if (links.recheck(scrolling.view()))
        hoveredLinkChanged();
}

void PaneView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), PaneColours::Background);
    PanePainter rows(painter, textLayout, font(), viewport()->width(),
                     horizontalScrollBar()->value(), palette().color(QPalette::Highlight),
                     palette().color(QPalette::HighlightedText));
    const PaneOverlays overlays {paneText().hasStyles(), &findHighlight, links.hovered(),
                                 textCaret.selectionStart(), textCaret.selectionEnd()};
    const PaneLayout::Place top = scrolling.top();
    // One row more than a page, for the row cut off by the bottom edge.
    const PaneLayout::Place last = rows.drawRows(top, scrolling.pageRows() + 1, overlays);
    if (hasFocus() && caretShown)
        rows.drawCaret(top, last, textLayout.placeOf(textCaret.position(), textCaret.atRowEnd()),
                       textCaret.column());
}

void PaneView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Asked before fitWidth(), since new row breaks can move the end.
    const bool follow = isScrolledToEnd();
    if (scrolling.fitWidth())
        textCaret.forgetColumn();
    if (follow)
        scrolling.followEnd();
}

void PaneView::keyPressEvent(QKeyEvent *event)
{
    // The context menu's other key, which Qt's X11 platform leaves to the program.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        requestMenuAtCaret();
        return event->accept();
    }
    // Everything else that is not the caret's, Ctrl+C and Ctrl+A among it, belongs to the
    // window.
    const auto move = textCaret.moveForKey(event->key(), event->modifiers(), scrolling.pageRows());
    if (!move)
        return event->ignore();
    if (move->scrollRows != 0)
        scrolling.scrollRows(move->scrollRows);
    moveCaret(move->target, move->keepAnchor, move->atRowEnd);
    // Set after the move. Going down from column 40 through a line of 10 characters, the caret can
    // return to column 40 on the next long line; any other move clears the memory with -1.
    textCaret.setPreferredColumn(move->vertical ? move->preferredColumn : -1);
    if (move->keepAnchor)
        offerSelection();
    event->accept();
}

void PaneView::wheelEvent(QWheelEvent *event)
{
    if (scrolling.takeWheel(*event))
        return event->accept();
    QAbstractScrollArea::wheelEvent(event);
}

void PaneView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton || event->button() == Qt::ForwardButton) {
        emit event->button() == Qt::BackButton ? backRequested() : forwardRequested();
        return event->accept();
    }
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    dragging = true;
    textCaret.setPreferredColumn(-1);
    // Only a press without modifiers is passed on as a plain one; with Shift held, the click
    // extends the selection from the anchor instead.
    links.pressed(event->modifiers() == Qt::NoModifier);
    const PaneLayout::Hit hit = textLayout.hitAt(scrolling.view(), event->position().toPoint());
    moveCaret(hit.position, event->modifiers() & Qt::ShiftModifier, hit.atRowEnd);
}

void PaneView::mouseMoveEvent(QMouseEvent *event)
{
    if (links.pointerAt(scrolling.view(), event->position().toPoint()))
        hoveredLinkChanged();
    // The button is checked as well as the flag, because a release that never reached this widget
    // would leave the flag set.
    if (!dragging || !(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    const PaneLayout::Hit hit = textLayout.hitAt(scrolling.view(), event->position().toPoint());
    // The anchor stays where the press put it, and moveCaret() scrolls when the pointer is dragged
    // beyond the text in sight.
    moveCaret(hit.position, true, hit.atRowEnd);
}

void PaneView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    dragging = false;
    // A click on a link opens it; a drag that began on one selects, as anywhere else.
    const FoundLink clicked = links.released(selectionLength() > 0);
    if (clicked.isValid())
        return emit linkActivated(links.text(clicked));
    // A drag, a shift-click or a double click has made the selection: offer it.
    offerSelection();
}

void PaneView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const qsizetype position = textLayout.positionAt(scrolling.view(), event->position().toPoint());
    const auto [begin, end] = textCaret.wordAt(position);
    // Qt sends this event in place of the second press, and a release still follows. With dragging
    // off, a slight movement before that release cannot change the selected word.
    dragging = false;
    setAnchorAndCaret(begin, end);
    ensureCaretVisible();
}

void PaneView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void PaneView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    // The flag caretShown can stay as it is, since paintEvent() draws no caret without focus and
    // restartBlink() sets it again when focus returns.
    blinkTimer.stop();
    viewport()->update();
}

void PaneView::timerEvent(QTimerEvent *event)
{
    // A stopped QBasicTimer has the id 0, which no timer event carries, so an idle timer cannot
    // match here.
    if (event->timerId() == pendingTimer.timerId()) {
        applyPendingText();
    } else if (event->timerId() == blinkTimer.timerId()) {
        caretShown = !caretShown;
        viewport()->update();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void PaneView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The new character size has to be known before the rows are fitted to the width.
        updateMetrics();
        scrolling.fitWidth();
        textCaret.forgetColumn();
        viewport()->update();
    }
}
