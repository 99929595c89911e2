#include "outputpane.h"

#include "outputpaneaccessible.h"
#include "panecolours.h"
#include "panepainter.h"
#include "paneselectiondata.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// Text that arrives in a burst is laid out and painted at most once per interval.
constexpr int PendingTextInterval = 20;
constexpr int Margin = PaneLayout::Margin;

QFont paneFont()
{
    QFont font(QStringLiteral("Courier New"));
    font.setPointSizeF(11.25);
    font.setStyleHint(QFont::TypeWriter);
    if (!QFontInfo(font).fixedPitch()) {
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPointSizeF(11.25);
    }
    return font;
}

} // namespace

OutputPane::OutputPane(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFont(paneFont());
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
    updateScrollBars();
    // With wrap on the bar counts lines; its arrows and page steps go by rows.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int action) { m_scrolling.takeAction(action); });
    OutputPaneAccessible::install();
}

OutputPane::~OutputPane()
{
    if (m_primarySelection)
        m_primarySelection->forgetPane();
}

void OutputPane::appendLine(const QString &line)
{
    keepOfferedSelectionBeforeDrop(m_text.mayDropOnAppending(line.size() + 2));
    forgetCaretColumnIfJoined(line.startsWith(u'\n'));
    const PaneText::Origin before = m_text.origin();
    m_text.appendLine(line);
    followDroppedText(before);
    textAdded();
}

void OutputPane::appendLineOnItsOwn(const QString &line)
{
    const qsizetype length = m_text.length();
    const bool joined = length > 0 && m_text.at(length - 1) != u'\n';
    appendLine(joined ? QStringLiteral("\r\n") + line : line);
}

void OutputPane::appendReceivedText(const QString &text)
{
    appendReceived(QStringView(text));
}

void OutputPane::appendArrival(const ArrivedText &arrival)
{
    if (arrival.isPlainAscii())
        appendReceived(arrival.plainAsciiView(), arrival.styleChanges());
    else
        appendReceived(QStringView(arrival.decodedText()), arrival.styleChanges());
}

// Each piece between two changes is stored in its style; the pane's own lines that may follow
// are plain again.
template<typename Text>
void OutputPane::appendReceived(Text text, const StyleChanges &changes)
{
    if (text.isEmpty())
        return;
    keepOfferedSelectionBeforeDrop(m_text.mayDropOnAppending(
        text.size(), changes.empty() ? 0 : qsizetype(changes.size()) + 1));
    forgetCaretColumnIfJoined(text.front() == u'\n');
    const PaneText::Origin before = m_text.origin();
    qsizetype from = 0;
    for (const StyleChange &change : changes) {
        m_text.append(text.sliced(from, change.offset - from));
        m_text.setStyle(change.style);
        from = change.offset;
    }
    m_text.append(from == 0 ? text : text.sliced(from));
    if (!changes.empty())
        m_text.setStyle(TextStyle());
    followDroppedText(before);
    textAdded();
}

void OutputPane::setMemoryLimit(qint64 bytes)
{
    keepOfferedSelectionBeforeDrop(bytes < m_text.memoryBytes());
    const PaneText::Origin before = m_text.origin();
    m_text.setMemoryLimit(bytes);
    followDroppedText(before);
    textAdded();
}

// When the oldest text has made room for new, the caret, the selection and the view stay on the
// text they were on; what was on dropped text moves to the first line kept. A view that follows
// the end goes on following it.
void OutputPane::followDroppedText(const PaneText::Origin &before)
{
    if (!(m_text.origin() != before))
        return;
    // For a reader the text before the new origin is gone from the start, notice and all.
    const qint64 shift = m_text.origin().characters - before.characters;
    if (shift > 0)
        textRemovedFromStart(qsizetype(shift));
    if (!m_scrolling.isAtEnd()) {
        // A row of the top line stays, unless the line went.
        const PaneLayout::Place top = m_scrolling.top();
        const qsizetype line = m_text.mapLine(before, top.line);
        const bool kept = line == top.line - (m_text.origin().lines - before.lines);
        m_scrolling.setTop({line, kept ? top.index : 0});
    }
    setAnchorAndCaret(m_text.mapPosition(before, m_caret.anchor()),
                      m_text.mapPosition(before, m_caret.position()));
}

// The primary selection reads the pane by position; text about to be dropped may be what it
// offers, so it takes a copy of its own first.
void OutputPane::keepOfferedSelectionBeforeDrop(bool mayDrop)
{
    if (mayDrop && m_primarySelection) {
        m_primarySelection->keepOwnCopy();
        m_primarySelection = nullptr;
    }
}

// A caret right after a final CR finds itself on the line before once the LF of that CR arrives.
void OutputPane::forgetCaretColumnIfJoined(bool addedStartsWithLf)
{
    const qsizetype caret = m_caret.position();
    if (addedStartsWithLf && caret == m_text.length() && caret > 0 && m_text.at(caret - 1) == u'\r')
        m_caret.forgetColumn();
}

void OutputPane::insertLineAtEnd(const QString &line)
{
    keepOfferedSelectionBeforeDrop(m_text.mayDropOnAppending(line.size() + 2));
    const PaneText::Origin before = m_text.origin();
    m_text.appendLine(line);
    followDroppedText(before);
    // The repaint comes with the text's own batched update.
    m_caret.place(m_text.length(), m_text.length());
    m_caretShown = true;
    textAdded();
    emit selectionChanged();
}

void OutputPane::clear()
{
    // A selection the desktop still offers keeps its text when the pane's goes.
    if (m_primarySelection)
        m_primarySelection->keepOwnCopy();
    m_primarySelection = nullptr;
    m_pendingTimer.stop();
    m_accessibleEvents.removedFromStart(m_text.length());
    m_text.clear();
    m_layout.setText(m_text); // its rows are gone
    setAnchorAndCaret(0, 0);
    m_caret.setPreferredColumn(-1);
    setHoveredLink({});
    m_pressedLink = {};
    updateScrollBars();
    m_scrolling.setTop({});
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

QString OutputPane::selectedText() const
{
    return m_text.substring(selectionStart(), selectionLength());
}

void OutputPane::setSelection(qsizetype start, qsizetype length)
{
    start = qBound(qsizetype(0), start, m_text.length());
    length = qBound(qsizetype(0), length, m_text.length() - start);
    setAnchorAndCaret(start, start + length);
    m_caret.setPreferredColumn(-1);
    restartBlink();
    ensureCaretVisible();
}

void OutputPane::selectAll()
{
    setSelection(0, m_text.length());
    offerPrimarySelection();
}

void OutputPane::offerPrimarySelection()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (selectionLength() == 0 || !clipboard->supportsSelection())
        return;
    auto *selection = new PaneSelectionData(m_text, selectionStart(), selectionLength());
    clipboard->setMimeData(selection, QClipboard::Selection); // the clipboard owns it now
    m_primarySelection = selection;
}

void OutputPane::setFindHighlight(const QString &needle, Qt::CaseSensitivity sensitivity)
{
    if (needle == m_highlight.needle() && sensitivity == m_highlight.sensitivity())
        return;
    m_highlight.setNeedle(needle, sensitivity);
    viewport()->update();
}

bool OutputPane::isScrolledToEnd() const
{
    return m_scrolling.isAtEnd();
}

void OutputPane::textAdded()
{
    if (!m_pendingTimer.isActive())
        m_pendingTimer.start(PendingTextInterval, this);
}

void OutputPane::applyPendingText()
{
    m_pendingTimer.stop();
    const bool follow = isScrolledToEnd();
    updateScrollBars();
    if (follow)
        m_scrolling.followEnd();
    viewport()->update();
    // The text under a pointer that rests over a following view has changed.
    updateHoveredLink();
    reportToAssistiveTechnology();
}

void OutputPane::textRemovedFromStart(qsizetype count)
{
    m_accessibleEvents.removedFromStart(count);
    textAdded(); // the next batch carries the report
}

// Once per batch, so that text arriving in many small pieces makes few events.
void OutputPane::reportToAssistiveTechnology()
{
    m_accessibleEvents.report(m_text, m_caret.position(), m_caret.selectionStart(),
                              m_caret.selectionEnd());
}

void OutputPane::updateScrollBars()
{
    m_scrolling.updateRanges();
}

void OutputPane::updateMetrics()
{
    const QFontMetrics metrics(font());
    m_layout.setMetrics({qMax(1, metrics.horizontalAdvance(QLatin1Char('x'))),
                         qMax(1, metrics.lineSpacing()), metrics.ascent(), metrics.descent()});
}

void OutputPane::setWrapLongLines(bool wrap)
{
    if (wrap == m_layout.wraps())
        return;
    const bool follow = isScrolledToEnd();
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setValue(0);
    rewrap(wrap ? m_layout.columnsIn(viewport()->width()) : 0);
    if (follow)
        m_scrolling.followEnd();
}

// The width changed: the view keeps the first character it showed at its top.
void OutputPane::rewrap(qsizetype columns)
{
    m_scrolling.setWrapColumns(columns);
    m_caret.forgetColumn();
    updateScrollBars();
}

void OutputPane::setAnchorAndCaret(qsizetype anchor, qsizetype caret, bool atRowEnd)
{
    const bool changed = m_caret.place(anchor, caret, atRowEnd);
    viewport()->update();
    reportToAssistiveTechnology();
    if (changed)
        emit selectionChanged();
}

void OutputPane::moveCaret(qsizetype position, bool keepAnchor, bool atRowEnd)
{
    position = qBound(qsizetype(0), position, m_text.length());
    setAnchorAndCaret(keepAnchor ? m_caret.anchor() : position, position, atRowEnd);
    restartBlink();
    ensureCaretVisible();
}

void OutputPane::ensureCaretVisible()
{
    ensureVisible(m_caret.position(), m_caret.column(), m_caret.atRowEnd());
}

void OutputPane::scrollToShow(qsizetype position)
{
    position = qBound(qsizetype(0), position, m_text.length());
    ensureVisible(position, m_layout.columnOf(position));
}

QRect OutputPane::characterRect(qsizetype position) const
{
    return m_layout.characterRect(m_scrolling.view(), position);
}

void OutputPane::ensureVisible(qsizetype position, qsizetype column, bool atRowEnd)
{
    if (m_pendingTimer.isActive())
        applyPendingText();
    m_scrolling.show(m_layout.placeOf(position, atRowEnd), column);
}

void OutputPane::restartBlink()
{
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (hasFocus() && flash > 0)
        m_blinkTimer.start(flash / 2, this);
    else
        m_blinkTimer.stop();
}

FoundLink OutputPane::linkAtPoint(const QPoint &point) const
{
    const qsizetype position = m_layout.characterAt(m_scrolling.view(), point);
    return position < 0 ? FoundLink() : LinkFinder::linkAt(m_text, position);
}

FoundLink OutputPane::linkAtCaret() const
{
    if (selectionLength() > 0)
        return LinkFinder::linkIn(m_text, selectionStart(), selectionLength());
    // The caret stands before a character; a link that ends right there counts too.
    const qsizetype caret = m_caret.position();
    FoundLink link = LinkFinder::linkAt(m_text, caret);
    if (!link.isValid() && caret > 0)
        link = LinkFinder::linkAt(m_text, caret - 1);
    return link;
}

QString OutputPane::linkText(const FoundLink &link) const
{
    return link.isValid() ? m_text.substring(link.start, link.length) : QString();
}

// Only the line under the pointer is looked at, and only a bounded window of it.
void OutputPane::updateHoveredLink()
{
    FoundLink link;
    if (m_pointer.x() >= 0) {
        link = linkAtPoint(m_pointer);
        if (link.kind == FoundLink::Kind::Address)
            link = {};
    }
    setHoveredLink(link);
}

void OutputPane::setHoveredLink(const FoundLink &link)
{
    if (link == m_hoveredLink)
        return;
    m_hoveredLink = link;
    viewport()->setCursor(link.isValid() ? Qt::PointingHandCursor : Qt::IBeamCursor);
    viewport()->update();
    emit linkHovered(linkText(link));
}

// The Menu key comes as a context-menu event at the mouse pointer; the menu goes to the caret,
// where the keys are.
void OutputPane::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    if (event->reason() != QContextMenuEvent::Mouse)
        return requestMenuAtCaret();
    emit contextMenuRequested(event->globalPos(), linkAtPoint(event->pos()));
}

void OutputPane::requestMenuAtCaret()
{
    ensureCaretVisible();
    const QRect caret =
        m_layout.characterRect(m_scrolling.view(), m_caret.position(), m_caret.atRowEnd());
    emit contextMenuRequested(viewport()->mapToGlobal(caret.bottomLeft()), linkAtCaret());
}

bool OutputPane::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave) {
        m_pointer = QPoint(-1, -1);
        setHoveredLink({});
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void OutputPane::scrollContentsBy(int dx, int dy)
{
    if (dy != 0)
        m_scrolling.barMoved();
    QAbstractScrollArea::scrollContentsBy(dx, dy);
    updateHoveredLink();
}

void OutputPane::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), PaneColours::Background);
    PanePainter rows(painter, m_layout, font(), viewport()->width(), horizontalScrollBar()->value(),
                     palette().color(QPalette::Highlight),
                     palette().color(QPalette::HighlightedText));
    PaneOverlays overlays;
    overlays.colours = m_text.hasStyles();
    overlays.matches = &m_highlight;
    overlays.link = m_hoveredLink;
    overlays.selectionStart = selectionStart();
    overlays.selectionEnd = selectionStart() + selectionLength();

    const int lineHeight = m_layout.metrics().lineHeight;
    const PaneLayout::Place top = m_scrolling.top();
    PaneLayout::Place place = top;
    int drawn = 0;
    for (const int inSight = m_scrolling.pageRows() + 1; drawn < inSight;) {
        rows.drawRow(m_layout.row(place), drawn++ * lineHeight, overlays);
        const PaneLayout::Place next = m_layout.moved(place, 1);
        if (next == place)
            break;
        place = next;
    }

    if (hasFocus() && m_caretShown) {
        const PaneLayout::Place caret = m_layout.placeOf(m_caret.position(), m_caret.atRowEnd());
        if (!(caret < top) && !(place < caret)) // within the rows drawn
            rows.drawCaret(int(m_layout.rowsFrom(top, caret)) * lineHeight, m_caret.column());
    }
}

void OutputPane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const bool follow = isScrolledToEnd();
    if (m_layout.wraps())
        rewrap(m_layout.columnsIn(viewport()->width()));
    else
        updateScrollBars();
    if (follow)
        m_scrolling.followEnd();
}

void OutputPane::keyPressEvent(QKeyEvent *event)
{
    // The context menu's other key, which Qt's X11 platform leaves to the program.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        requestMenuAtCaret();
        event->accept();
        return;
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
        offerPrimarySelection();
    event->accept();
}

void OutputPane::wheelEvent(QWheelEvent *event)
{
    if (m_scrolling.takeWheel(*event))
        return event->accept();
    QAbstractScrollArea::wheelEvent(event);
}

void OutputPane::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_dragging = true;
    m_caret.setPreferredColumn(-1);
    m_pressedLink = event->modifiers() == Qt::NoModifier ? m_hoveredLink : FoundLink();
    const PaneLayout::Hit hit = m_layout.hitAt(m_scrolling.view(), event->position().toPoint());
    moveCaret(hit.position, event->modifiers() & Qt::ShiftModifier, hit.atRowEnd);
}

void OutputPane::mouseMoveEvent(QMouseEvent *event)
{
    m_pointer = event->position().toPoint();
    updateHoveredLink();
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return QAbstractScrollArea::mouseMoveEvent(event);
    const PaneLayout::Hit hit = m_layout.hitAt(m_scrolling.view(), event->position().toPoint());
    moveCaret(hit.position, true, hit.atRowEnd);
}

void OutputPane::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_dragging = false;
    // A click on a link opens it; a drag that began on one selects, as anywhere else.
    const FoundLink pressed = m_pressedLink;
    m_pressedLink = {};
    if (pressed.isValid() && selectionLength() == 0 && pressed == m_hoveredLink) {
        emit linkActivated(linkText(pressed));
        return;
    }
    // A drag, a shift-click or a double click has made the selection: offer it.
    offerPrimarySelection();
}

void OutputPane::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    const qsizetype position = m_layout.positionAt(m_scrolling.view(), event->position().toPoint());
    const auto [begin, end] = m_caret.wordAt(position);
    m_dragging = false;
    setAnchorAndCaret(begin, end);
    ensureCaretVisible();
}

void OutputPane::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    restartBlink();
    viewport()->update();
}

void OutputPane::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    m_blinkTimer.stop();
    viewport()->update();
}

void OutputPane::timerEvent(QTimerEvent *event)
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

void OutputPane::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        updateMetrics();
        if (m_layout.wraps())
            rewrap(m_layout.columnsIn(viewport()->width()));
        else
            updateScrollBars();
        viewport()->update();
    }
}
