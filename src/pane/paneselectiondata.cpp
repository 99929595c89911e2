/*
 * Offers a range of the pane's text as plain text, read anew at each request while the pane is
 * attached.
 */
#include "paneselectiondata.h"

#include "panetext.h"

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
    // Copy before clearing the pointer: selectedText() reads m_copy once m_text is null.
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
    // substring() clips the range to the text's current length.
    return m_text ? m_text->substring(m_start, m_length) : m_copy;
}
