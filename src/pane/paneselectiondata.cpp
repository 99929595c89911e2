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

PaneSelectionData::PaneSelectionData(const PaneText &text, qsizetype start, qsizetype length)
    : m_text(&text), m_start(start), m_length(length)
{}

void PaneSelectionData::keepOwnCopy()
{
    m_copy = selectedText();
    m_text = nullptr;
}

void PaneSelectionData::forgetPane()
{
    m_text = nullptr;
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
    return m_text ? m_text->substring(m_start, m_length) : m_copy;
}

OfferedSelection::~OfferedSelection()
{
    if (m_offered)
        m_offered->forgetPane();
}

void OfferedSelection::offer(const PaneText &text, qsizetype start, qsizetype length)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (length == 0 || !clipboard->supportsSelection())
        return;
    auto *selection = new PaneSelectionData(text, start, length);
    clipboard->setMimeData(selection, QClipboard::Selection); // the clipboard owns it now
    m_offered = selection;
}

void OfferedSelection::keepBeforeChange(const PaneText &text)
{
    if (m_offered && m_offered->readsFrom(text)) {
        m_offered->keepOwnCopy();
        m_offered = nullptr;
    }
}
