#include "outputpane.h"

OutputPane::OutputPane(QWidget *parent) : PaneView(parent)
{
    showText(m_text, {}, 0);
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

void OutputPane::appendLineOnItsOwn(const ArrivedText &line)
{
    const qsizetype length = m_text.length();
    if (length > 0 && m_text.at(length - 1) != u'\n')
        appendReceived(QLatin1StringView("\r\n"));
    appendArrival(line);
    appendReceived(QLatin1StringView("\r\n"));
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
// the end goes on following it. Looking back, the view is on another page.
void OutputPane::followDroppedText(const PaneText::Origin &before)
{
    if (m_text.origin() != before && showsNewestPage())
        followTextDroppedFromFront(before);
}

// The primary selection reads the pane by position; text about to be dropped may be what it
// offers, so it takes a copy of its own first.
void OutputPane::keepOfferedSelectionBeforeDrop(bool mayDrop)
{
    if (mayDrop)
        offeredSelection().keepBeforeChange(m_text);
}

// A caret right after a final CR finds itself on the line before once the LF of that CR arrives.
void OutputPane::forgetCaretColumnIfJoined(bool addedStartsWithLf)
{
    const qsizetype caret = caretPosition();
    if (addedStartsWithLf && showsNewestPage() && caret == m_text.length() && caret > 0
        && m_text.at(caret - 1) == u'\r')
        PaneView::caret().forgetColumn();
}

void OutputPane::insertLineAtEnd(const QString &line)
{
    keepOfferedSelectionBeforeDrop(m_text.mayDropOnAppending(line.size() + 2));
    const PaneText::Origin before = m_text.origin();
    m_text.appendLine(line);
    followDroppedText(before);
    textAdded();
    if (showsNewestPage()) // else the caret is on the page shown
        putCaretAtEnd();
}

void OutputPane::clear()
{
    // A selection the desktop still offers keeps its text when the pane's goes.
    offeredSelection().keepBeforeChange(m_text);
    const qsizetype length = paneText().length();
    m_text.clear();
    if (showsNewestPage())
        showText(m_text, {}, length);
}

void OutputPane::startNewPage(const QVariant &query)
{
    const bool wasNewest = showsNewestPage();
    const qsizetype length = paneText().length();
    tellDropped(m_pages.keepNewest(place(), query));
    showText(m_text, {}, length);
    if (!wasNewest)
        emit pageShown();
    emit pagesChanged();
}

void OutputPane::showPage(int page)
{
    if (page < 0 || page >= m_pages.count() || page == m_pages.shown())
        return;
    applyPendingText(); // the place left is where the view stands now
    const qsizetype length = paneText().length();
    const PanePages::Place at = m_pages.show(page, place());
    showText(m_pages.shownText(), at, length);
    emit pageShown();
    emit pagesChanged();
}

void OutputPane::batchShown()
{
    tellDropped(m_pages.keepWithinBounds());
    if (!showsNewestPage())
        emit pagesChanged(); // the newest has grown
}

void OutputPane::tellDropped(int count)
{
    if (count == 0)
        return;
    emit oldestPagesDropped(count);
    emit pagesChanged();
}
