#pragma once

#include "accessibletextevents.h"
#include "linkfinder.h"
#include "panecaret.h"
#include "panefinder.h"
#include "panelayout.h"
#include "panescrolling.h"
#include "panetext.h"

#include "client/arrivedtext.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QPointer>

class PaneSelectionData;

// The main window's output pane: a read-only, green-on-black view of a PaneText, in the colours
// an answer asked for where the text keeps them. Long lines are not wrapped unless the user asks
// for it; wrapped, the vertical scroll bar still counts lines, in fractions of one inside a line
// of several rows.
// Only the lines in sight are laid out and painted, so a pane of any size scrolls and repaints
// at the same cost. The widget holds the events, the timers, the scroll bars and the signals;
// where the caret and the selection go is PaneCaret's, where characters stand PaneLayout's, and
// how a row looks PanePainter's. It follows new text while scrolled to the end and stays where it
// is when the user has scrolled up; text arriving in a burst is shown once per short interval.
//
// URLs in the text are links: the one under the pointer is underlined and named by
// linkHovered(), and a click on it (one that selects nothing) activates it.
//
// Ctrl+C and Ctrl+A are left alone: the window's Edit menu owns them. What the user selects,
// by mouse or by keys, becomes the desktop's primary selection, as in every text view on X11.
class OutputPane : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit OutputPane(QWidget *parent = nullptr);
    ~OutputPane() override;

    void appendLine(const QString &line);
    void appendReceivedText(const QString &text);
    void appendArrival(const ArrivedText &arrival); // as a finger query hands it on
    // Moves the caret to the end, inserts the line and its CR LF there and leaves the caret
    // after it with nothing selected.
    void insertLineAtEnd(const QString &line);
    // A line of the program's own after text that may end inside a line (a partial answer):
    // it starts on a line of its own.
    void appendLineOnItsOwn(const QString &line);
    void clear();
    // The most the pane's text may take before its oldest lines are dropped.
    void setMemoryLimit(qint64 bytes);

    const PaneText &paneText() const { return m_text; }
    QString text() const { return m_text.text(); }
    bool isEmpty() const { return m_text.isEmpty(); }

    QString selectedText() const;
    qsizetype selectionStart() const { return m_caret.selectionStart(); }
    qsizetype selectionLength() const { return m_caret.selectionLength(); }
    qsizetype caretPosition() const { return m_caret.position(); }
    void setSelection(qsizetype start, qsizetype length);
    // The user's Select All: selects the whole text and offers it as the primary selection.
    void selectAll();
    // Offers what is selected as the desktop's primary selection, as a selection by mouse does.
    void offerSelection() { offerPrimarySelection(); }
    // The text whose matches in sight are highlighted; none when empty.
    void setFindHighlight(const QString &needle, Qt::CaseSensitivity sensitivity);

    // True while the view shows the last line, which is when it follows new text.
    bool isScrolledToEnd() const;

    // Long lines break at the pane's width, after a blank near it where there is one.
    void setWrapLongLines(bool wrap);
    bool wrapsLongLines() const { return m_layout.wraps(); }
    // Where the characters stand: rows, columns, for assistive technology among others.
    const PaneLayout &layout() const { return m_layout; }

    // Text left the start of the pane; assistive technology hears of it with the next batch.
    void textRemovedFromStart(qsizetype count);

    // For assistive technology, in viewport coordinates: where a character stands, which
    // position a point is nearest, and scrolling a position into sight without moving the caret.
    QRect characterRect(qsizetype position) const;
    qsizetype positionAtPoint(const QPoint &point) const
    {
        return m_layout.positionAt(m_scrolling.view(), point);
    }
    void scrollToShow(qsizetype position);

    // The link under the pointer, underlined; invalid when there is none.
    FoundLink hoveredLink() const { return m_hoveredLink; }
    // The link or address under a point of the viewport, or at the caret or in the selection.
    FoundLink linkAtPoint(const QPoint &point) const;
    FoundLink linkAtCaret() const;
    QString linkText(const FoundLink &link) const;

signals:
    void selectionChanged();
    // The target of the link under the pointer, or an empty text when the pointer leaves it.
    void linkHovered(const QString &target);
    void linkActivated(const QString &target);
    // The context menu is asked for at a place on the screen, by the mouse or by the keys
    // (Menu, Shift+F10: then at the caret), with the link or address it is about, if any.
    void contextMenuRequested(const QPoint &globalPosition, const FoundLink &link);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void textAdded();
    void followDroppedText(const PaneText::Origin &before);
    void keepOfferedSelectionBeforeDrop(bool mayDrop);
    template<typename Text>
    void appendReceived(Text text, const StyleChanges &changes = {});
    void forgetCaretColumnIfJoined(bool addedStartsWithLf);
    void applyPendingText();
    void updateScrollBars();
    void moveCaret(qsizetype position, bool keepAnchor, bool atRowEnd = false);
    void setAnchorAndCaret(qsizetype anchor, qsizetype caret, bool atRowEnd = false);
    void ensureCaretVisible();
    void ensureVisible(qsizetype position, qsizetype column, bool atRowEnd = false);
    void rewrap(qsizetype columns);
    void reportToAssistiveTechnology();
    void restartBlink();
    void updateMetrics();
    void offerPrimarySelection();

    void updateHoveredLink();
    void requestMenuAtCaret();
    void setHoveredLink(const FoundLink &link);

    PaneText m_text;
    PaneLayout m_layout {m_text};
    PaneCaret m_caret {m_layout};
    PaneScrolling m_scrolling {m_layout, *this};
    bool m_caretShown = true;
    bool m_dragging = false;
    FoundLink m_hoveredLink; // a URL only: addresses are offered by the context menu
    FoundLink m_pressedLink;
    PaneFinder m_highlight {m_text};
    QPoint m_pointer {-1, -1}; // in the viewport while the pointer is over it
    QBasicTimer m_pendingTimer;
    QBasicTimer m_blinkTimer;
    AccessibleTextEvents m_accessibleEvents {this};
    QPointer<PaneSelectionData> m_primarySelection; // while the desktop holds it
};
