#pragma once

#include <QMimeData>
#include <QPointer>

class PaneText;

// A selection of the output pane as the desktop's primary selection offers it (what a middle
// click pastes). The characters are read from the pane only when another program asks for
// them, so selecting in a pane of any size copies nothing; before the pane's text changes, the
// pane hands the selected text over with keepOwnCopy().
class PaneSelectionData : public QMimeData
{
    Q_OBJECT
public:
    PaneSelectionData(const PaneText &text, qsizetype selectionStart, qsizetype selectionLength);

    // From now on the selected text is held here, not read from the pane.
    void keepOwnCopy();
    // The pane goes away: nothing is offered any more.
    void forgetPane();
    bool readsFrom(const PaneText &text) const { return paneText == &text; }

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QString selectedText() const;

    const PaneText *paneText;
    qsizetype start;
    qsizetype length;
    QString ownCopy;
};

// The pane's side of the primary selection: what it offers the desktop, which goes on reading
// the text it was offered from until that text is about to change or go.
class OfferedSelection
{
public:
    OfferedSelection() = default;
    OfferedSelection(const OfferedSelection &) = delete;
    OfferedSelection &operator=(const OfferedSelection &) = delete;
    ~OfferedSelection();

    // Offers the range as the desktop's primary selection, where the desktop has one.
    void offer(const PaneText &text, qsizetype start, qsizetype length);
    // The text may lose what is offered: the offer keeps its own copy first.
    void keepBeforeChange(const PaneText &text);

private:
    QPointer<PaneSelectionData> selectionData; // while the desktop holds it
};
