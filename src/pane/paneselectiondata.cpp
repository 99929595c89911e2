/*
 * Selected text is served on demand: offer() gives the clipboard an object holding a pane pointer
 * and a range, and retrieveData() reads the characters at each request. keepBeforeChange() has to
 * run while the range still matches the text. After it, or once the destructor has cut the link,
 * requests are answered from ownCopy.
 */
#include "paneselectiondata.h"

#include "panetext.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {

QString plainText()
{
    return QStringLiteral("text/plain");
}

} // namespace

PaneSelectionData::PaneSelectionData(const PaneText &text, qsizetype selectionStart,
                                     qsizetype selectionLength)
    : paneText(&text), start(selectionStart), length(selectionLength)
{}

void PaneSelectionData::keepOwnCopy()
{
    // Copy first: selectedText() reads the pane only while paneText is set.
    ownCopy = selectedText();
    paneText = nullptr;
}

void PaneSelectionData::forgetPane()
{
    paneText = nullptr;
}

QStringList PaneSelectionData::formats() const
{
    return {plainText()};
}

bool PaneSelectionData::hasFormat(const QString &mimeType) const
{
    return mimeType == plainText();
}

QVariant PaneSelectionData::retrieveData(const QString &mimeType, QMetaType) const
{
    if (mimeType != plainText())
        return QVariant();
    return selectedText();
}

QString PaneSelectionData::selectedText() const
{
    return paneText ? paneText->substring(start, length) : ownCopy;
}

OfferedSelection::~OfferedSelection()
{
    // Null once the clipboard has deleted the object or keepBeforeChange() has let go of it.
    if (selectionData)
        selectionData->forgetPane();
}

void OfferedSelection::offer(const PaneText &text, qsizetype start, qsizetype length)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    // An empty range leaves an earlier offer in place.
    if (length == 0 || !clipboard->supportsSelection())
        return;
    auto *selection = new PaneSelectionData(text, start, length);
    clipboard->setMimeData(selection, QClipboard::Selection); // the clipboard owns it now
    selectionData = selection;
}

void OfferedSelection::keepBeforeChange(const PaneText &text)
{
    if (selectionData && selectionData->readsFrom(text)) {
        selectionData->keepOwnCopy();
        // Detached now, so later changes don't copy again.
        selectionData = nullptr;
    }
}
