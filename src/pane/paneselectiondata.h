#pragma once

#include <QMimeData>

class PaneText;

// A selection of the output pane as the desktop's primary selection offers it (what a middle
// click pastes). The characters are read from the pane only when another program asks for
// them, so selecting in a pane of any size copies nothing; before the pane's text changes, the
// pane hands the selected text over with keepOwnCopy().
class PaneSelectionData : public QMimeData
{
    Q_OBJECT
public:
    PaneSelectionData(const PaneText &text, qsizetype start, qsizetype length);

    // From now on the selected text is held here, not read from the pane.
    void keepOwnCopy();
    // The pane goes away: nothing is offered any more.
    void forgetPane();

    QStringList formats() const override;
    bool hasFormat(const QString &mimeType) const override;

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override;

private:
    QString selectedText() const;

    const PaneText *m_text;
    qsizetype m_start;
    qsizetype m_length;
    QString m_copy;
};
