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
    static const PaneText empty;
    return empty;
}

} // namespace

PaneView::PaneView(QWidget *parent)
    : QAbstractScrollArea(parent), m_layout(nothing()), m_highlight(nothing())
{
    setFont(PanePainter::designedFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Base, PaneColours::Background);
    colours.setColor(QPalette::Text, PaneColours::Foreground);
    setPalette(colours);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setMouseTracking(true); // for the link under the pointer
    updateMetrics();
    m_scrolling.updateRanges();
    // With wrap on the bar counts lines; its arrows and page steps go by rows.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { m_scrolling.takeAction(action); });
    OutputPaneAccessible::install();
}

void PaneView::showText(const PaneText &text, const PanePages::Place &at, qsizetype replacedLength)
{
    m_pendingTimer.stop();
    m_accessibleEvents.removedFromStart(replacedLength);
    m_layout.setText(text); // the rows it knew are gone
    m_highlight.setText(&text);
    setAnchorAndCaret(at.anchor, at.caret, at.atRowEnd);
    m_caret.setPreferredColumn(-1);
    if (m_links.forget())
        hoveredLinkChanged();
    m_scrolling.updateRanges();
    m_scrolling.setTop(at.top);
    horizontalScrollBar()->setValue(at.xOffset);
}

PanePages::Place PaneView::place() const
{
    return {m_caret.anchor(), m_caret.position(), m_caret.atRowEnd(), m_scrolling.top(),
            horizontalScrollBar()->value()};
}

void PaneView::followTextDroppedFromFront(const PaneText::Origin &before)
{
    const PaneText &text = paneText();
    // For a reader the text before the new origin is gone from the start, notice and all.
    const qint64 shift = text.origin().characters - before.characters;
    if (shift > 0)
        textRemovedFromStart(qsizetype(shift));
    m_scrolling.keepTopAfterDrop(before);
    setAnchorAndCaret(text.mapPosition(before, m_caret.anchor()),
                      text.mapPosition(before, m_caret.position()));
}

void PaneView::putCaretAtEnd()
{
    // The repaint comes with the text's own batched update.
    m_caret.place(paneText().length(), paneText().length());
    m_caretShown = true;
    emit selectionChanged();
}

void PaneView::setSelection(qsizetype start, qsizetype length)
{
    start = qBound(qsizetype(0), start, paneText().length());
    length = qBound(qsizetype(0), length, paneText().length() - start);
    setAnchorAndCaret(start, start + length);
    m_caret.setPreferredColumn(-1);
    restartBlink();
    ensureCaretVisible();
}

void PaneView::selectAll()
{
    setSelection(0, paneText().length());
    offerSelection();
}

void PaneView::setFindHighlight(const QString &needle, Qt::CaseSensitivity sensitivity)
{
    if (needle == m_highlight.needle() && sensitivity == m_highlight.sensitivity())
        return;
    m_highlight.setNeedle(needle, sensitivity);
    viewport()->update();
}

void PaneView::setWrapLongLines(bool wrap)
{
    m_scrolling.setWrapping(wrap);
    m_caret.forgetColumn();
}

void PaneView::textAdded()
{
    if (!m_pendingTimer.isActive())
        m_pendingTimer.start(PendingTextInterval, this);
}

void PaneView::applyPendingText()
{
    m_pendingTimer.stop();
    const bool follow = isScrolledToEnd();
    m_scrolling.updateRanges();
    if (follow)
        m_scrolling.followEnd();
    viewport()->update();
    // The text under a pointer that rests over a following view has changed.
    if (m_links.recheck(m_scrolling.view()))
        hoveredLinkChanged();
    reportToAssistiveTechnology();
    batchShown();
}

void PaneView::textRemovedFromStart(qsizetype count)
{
    m_accessibleEvents.removedFromStart(count);
    textAdded(); // the next batch carries the report
}

// Once per batch, so that text arriving in many small pieces makes few events.
void PaneView::reportToAssistiveTechnology()
{
    m_accessibleEvents.report(paneText(), m_caret.position(), m_caret.selectionStart(),
                              m_caret.selectionEnd());
}

void PaneView::updateMetrics()
{
    const QFontMetrics metrics(font());
    m_layout.setMetrics({qMax(1, metrics.horizontalAdvance(QLatin1Char('x'))),
                         qMax(1, metrics.lineSpacing()), metrics.ascent(), metrics.descent()});
}

void PaneView::setAnchorAndCaret(qsizetype anchor, qsizetype caret, bool atRowEnd)
{
    const bool changed = m_caret.place(anchor, caret, atRowEnd);
    viewport()->update();
    reportToAssistiveTechnology();
    if (changed)
        emit selectionChanged();
}

void PaneView::moveCaret(qsizetype position, bool keepAnchor, bool atRowEnd)
{
    position = qBound(qsizetype(0), position, paneText().length());
    setAnchorAndCaret(keepAnchor ? m_caret.anchor() : position, position, atRowEnd);
    restartBlink();
    ensureCaretVisible();
}

void PaneView::scrollToShow(qsizetype position)
{
    position = qBound(qsizetype(0), position, paneText().length());
    ensureVisible(position, m_layout.columnOf(position));
}

void PaneView::ensureVisible(qsizetype position, qsizetype column, bool atRowEnd)
{
    if (m_pendingTimer.isActive())
        applyPendingText();
    m_scrolling.show(m_layout.placeOf(position, atRowEnd), column);
}

void PaneView::restartBlink()
{
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
}

void PaneView::hoveredLinkChanged()
{
    const FoundLink link = m_links.hovered();
    viewport()->setCursor(link.isValid() ? Qt::PointingHandCursor : Qt::IBeamCursor);
    viewport()->update();
    emit linkHovered(m_links.text(link));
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
    ensureCaretVisible();
    const QRect caret =
        m_layout.characterRect(m_scrolling.view(), m_caret.position(), m_caret.atRowEnd());
    emit contextMenuRequested(viewport()->mapToGlobal(caret.bottomLeft()), m_links.atCaret());
}

bool PaneView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave && m_links.pointerLeft())
        hoveredLinkChanged();
    return QAbstractScrollArea::viewportEvent(event);
}

void PaneView::scrollContentsBy(int dx, int dy)
{
    if (dy != 0)
        m_scrolling.barMoved();
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    if (m_links.recheck(m_scrolling.view()))
        hoveredLinkChanged();
}

void PaneView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), PaneColours::Background);
    PanePainter rows(painter, m_layout, font(), viewport()->width(), horizontalScrollBar()->value(),
                     palette().color(QPalette::Highlight),
                     palette().color(QPalette::HighlightedText));
    const PaneOverlays overlays {paneText().hasStyles(), &m_highlight, m_links.hovered(),
                                 m_caret.selectionStart(), m_caret.selectionEnd()};
    const PaneLayout::Place top = m_scrolling.top();
    const PaneLayout::Place last = rows.drawRows(top, m_scrolling.pageRows() + 1, overlays);
    if (hasFocus() && m_caretShown)
        rows.drawCaret(top, last, m_layout.placeOf(m_caret.position(), m_caret.atRowEnd()),
                       m_caret.column());
}

void PaneView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const bool follow = isScrolledToEnd();
    if (m_scrolling.fitWidth())
        m_caret.forgetColumn();
    if (follow)
        m_scrolling.followEnd();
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
    const auto move = m_caret.moveForKey(event->key(), event->modifiers(), m_scrolling.pageRows());
    if (!move)
        return event->ignore();
    if (move->scrollRows != 0)
        m_scrolling.scrollRows(move->scrollRows);
    moveCaret(move->target, move->keepAnchor, move->atRowEnd);
    m_caret.setPreferredColumn(move->vertical ? move->preferredColumn : -1);
    if (move->keepAnchor)
        offerSelection();
    event->accept();
}

void PaneView::wheelEvent(QWheelEvent *event)
{
    if (m_scrolling.takeWheel(*event))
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
    m_dragging = true;
    m_caret.setPreferredColumn(-1);
    m_links.pressed(event->modifiers() == Qt::NoModifier);
    const PaneLayout::Hit hit = m_layout.hitAt(m_scrolling.view(), event->position().toPoint());
    moveCaret(hit.position, event->modifiers() & Qt::ShiftModifier, hit.atRowEnd);
}

void PaneView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_links.pointerAt(m_scrolling.view(), event->position().toPoint()))
        hoveredLinkChanged();
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    const PaneLayout::Hit hit = m_layout.hitAt(m_scrolling.view(), event->position().toPoint());
    moveCaret(hit.position, true, hit.atRowEnd);
}

void PaneView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_dragging = false;
    // A click on a link opens it; a drag that began on one selects, as anywhere else.
    const FoundLink clicked = m_links.released(selectionLength() > 0);
    if (clicked.isValid())
        return emit linkActivated(m_links.text(clicked));
    // A drag, a shift-click or a double click has made the selection: offer it.
    offerSelection();
}

void PaneView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const qsizetype position = m_layout.positionAt(m_scrolling.view(), event->position().toPoint());
    const auto [begin, end] = m_caret.wordAt(position);
    m_dragging = false;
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
    m_blinkTimer.stop();
    viewport()->update();
}

void PaneView::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == m_pendingTimer.timerId()) {
        applyPendingText();
    } else if (event->timerId() == m_blinkTimer.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

void PaneView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        m_scrolling.fitWidth();
        m_caret.forgetColumn();
        viewport()->update();
    }
}
