#pragma once

#include <QAccessibleWidget>

class PaneView;

// What assistive technology sees of the output pane: a read-only, multi-line text with a caret
// and a selection, read through the text interface. The pane paints its text itself, so without
// this a screen reader would find nothing in it.
//
// Lines are the rows the pane shows, paragraphs its display lines: the same unless long lines
// wrap. The pane may hold hundreds of megabytes: every answer here reads only the part it returns
// (the whole text only when that is what was asked for), and words, sentences and graphemes are
// looked for within a few thousand characters of the offset asked about.
class OutputPaneAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit OutputPaneAccessible(PaneView *pane);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType t) override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                             int *startOffset, int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                            int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
                         int *endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    // Makes Qt use this interface for every pane view; safe to call more than once.
    static void install();

private:
    enum class Item { Before = -1, At = 0, After = 1 };
    QString textItem(Item which, int offset, QAccessible::TextBoundaryType boundaryType,
                     int *startOffset, int *endOffset) const;
    QString lineItem(Item which, qsizetype offset, int *startOffset, int *endOffset) const;
    QString rowItem(Item which, qsizetype offset, int *startOffset, int *endOffset) const;
    QString pieceItem(Item which, qsizetype offset, QAccessible::TextBoundaryType boundaryType,
                      int *startOffset, int *endOffset) const;
    PaneView *pane() const;
};
