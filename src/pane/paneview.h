#pragma once

#include "accessibletextevents.h"
#include "linkfinder.h"
#include "panecaret.h"
#include "panefinder.h"
#include "panelayout.h"
#include "panelinks.h"
#include "panepages.h"
#include "panescrolling.h"
#include "paneselectiondata.h"
#include "panetext.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>

// The widget of the output pane: a read-only, green-on-black view of one PaneText, in the
// colours an answer asked for where the text keeps them. Long lines are not wrapped unless the
// user asks for it; wrapped, the vertical scroll bar still counts lines, in fractions of one
// inside a line of several rows.
//
// Only the lines in sight are laid out and painted, so a text of any size scrolls and repaints at
// the same cost. The widget holds the events, the timers, the scroll bars and the signals; where
// the caret and the selection go is PaneCaret's, where characters stand PaneLayout's, how a row
// looks PanePainter's, where the view stands PaneScrolling's and which link the pointer is on
// PaneLinks'. It follows new text while scrolled to the end and stays where it is when the user
// has scrolled up; text arriving in a burst is shown once per short interval.
//
// URLs in the text are links: the one under the pointer is underlined and named by
// linkHovered(), and a click on it (one that selects nothing) activates it.
//
// Ctrl+C and Ctrl+A are left alone: the window's Edit menu owns them. What the user selects,
// by mouse or by keys, becomes the desktop's primary selection, as in every text view on X11.
class PaneView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Shows an empty text until it is given one.
    explicit PaneView(QWidget *parent = nullptr);

    // The text shown: what is read, selected, copied, saved and printed.
    const PaneText &paneText() const { return textLayout.text(); }
    QString text() const { return paneText().text(); }
    bool isEmpty() const { return paneText().isEmpty(); }

    QString selectedText() const
    {
        return paneText().substring(selectionStart(), selectionLength());
    }
    qsizetype selectionStart() const { return textCaret.selectionStart(); }
    qsizetype selectionLength() const { return textCaret.selectionLength(); }
    qsizetype caretPosition() const { return textCaret.position(); }
    void setSelection(qsizetype start, qsizetype length);
    // The user's Select All: selects the whole text and offers it as the primary selection.
    void selectAll();
    // Offers what is selected as the desktop's primary selection, as a selection by mouse does.
    void offerSelection()
    {
        primarySelection.offer(paneText(), selectionStart(), selectionLength());
    }
    // The text whose matches in sight are highlighted; none when empty.
    void setFindHighlight(const QString &needle, Qt::CaseSensitivity sensitivity);

    // True while the view shows the last line, which is when it follows new text.
    bool isScrolledToEnd() const { return scrolling.isAtEnd(); }

    // Long lines break at the pane's width, after a blank near it where there is one.
    void setWrapLongLines(bool wrap);
    bool wrapsLongLines() const { return textLayout.wraps(); }
    // Where the characters stand: rows, columns, for assistive technology among others.
    const PaneLayout &layout() const { return textLayout; }

    // Text left the start of the pane; assistive technology hears of it with the next batch.
    void textRemovedFromStart(qsizetype count);

    // For assistive technology, in viewport coordinates: where a character stands, which
    // position a point is nearest, and scrolling a position into sight without moving the caret.
    QRect characterRect(qsizetype position) const
    {
        return textLayout.characterRect(scrolling.view(), position);
    }
    qsizetype positionAt(const QPoint &point) const
    {
        return textLayout.positionAt(scrolling.view(), point);
    }
    void scrollToShow(qsizetype position);

    // The link under the pointer, underlined; invalid when there is none.
    FoundLink hoveredLink() const { return links.hovered(); }
    // The link or address under a point of the viewport, or at the caret or in the selection.
    FoundLink linkAtPoint(const QPoint &point) const
    {
        return links.atPoint(scrolling.view(), point);
    }
    FoundLink linkAtCaret() const { return links.atCaret(); }
    QString linkText(const FoundLink &link) const { return links.text(link); }

signals:
    void selectionChanged();
    // The target of the link under the pointer, or an empty text when the pointer leaves it.
    void linkHovered(const QString &target);
    void linkActivated(const QString &target);
    // The context menu is asked for at a place on the screen, by the mouse or by the keys
    // (Menu, Shift+F10: then at the caret), with the link or address it is about, if any.
    void contextMenuRequested(const QPoint &globalPosition, const FoundLink &link);
    // The mouse's back and forward buttons over the pane.
    void backRequested();
    void forwardRequested();

protected:
    // Shows a text, or the one shown again after it was emptied, from a place of it; a reader
    // hears that the text it had, of that many characters, was replaced.
    void showText(const PaneText &text, const PanePages::Place &at, qsizetype replacedLength);
    PanePages::Place place() const;
    // Text was appended to the text shown: it is shown with the next batch.
    void textAdded();
    // Shows at once what waits for the next batch.
    void applyPendingText();
    // Once a batch is shown.
    virtual void batchShown() {}
    // Text left the front of the text shown: the caret, the selection and the view stay on the
    // text they were on, and what was on text that went moves to the first line kept.
    void followTextDroppedFromFront(const PaneText::Origin &before);
    // The caret goes to the end of the text, with nothing selected.
    void putCaretAtEnd();
    PaneCaret &caret() { return textCaret; }
    OfferedSelection &offeredSelection() { return primarySelection; }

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
    void moveCaret(qsizetype position, bool keepAnchor, bool atRowEnd = false);
    void setAnchorAndCaret(qsizetype anchor, qsizetype caret, bool atRowEnd = false);
    void ensureCaretVisible()
    {
        ensureVisible(textCaret.position(), textCaret.column(), textCaret.atRowEnd());
    }
    void ensureVisible(qsizetype position, qsizetype column, bool atRowEnd = false);
    void reportToAssistiveTechnology();
    void restartBlink();
    void updateMetrics();
    void hoveredLinkChanged();
    void requestMenuAtCaret();

    PaneLayout textLayout;
    PaneCaret textCaret {textLayout};
    PaneScrolling scrolling {textLayout, *this};
    PaneLinks links {textLayout, textCaret};
    PaneFinder findHighlight;
    bool caretShown = true;
    bool dragging = false;
    QBasicTimer pendingTimer;
    QBasicTimer blinkTimer;
    AccessibleTextEvents accessibleEvents {this};
    OfferedSelection primarySelection; // goes first, while the texts it may read are still there
};
