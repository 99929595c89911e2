#include "outputpane.h"

OutputPane::OutputPane(QWidget *parent) : PaneView(parent)
{
    showText(newestText, {}, 0);
}

void OutputPane::appendLine(const QString &line)
{
    keepOfferedSelectionBeforeDrop(newestText.mayDropOnAppending(line.size() + 2));
    forgetCaretColumnIfJoined(line.startsWith(u'\n'));
    const PaneText::Origin before = newestText.origin();
    newestText.appendLine(line);
    followDroppedText(before);
    textAdded();
}

void OutputPane::appendLineOnItsOwn(const QString &line)
{
    const qsizetype length = newestText.length();
    const bool joined = length > 0 && newestText.at(length - 1) != u'\n';
    appendLine(joined ? QStringLiteral("\r\n") + line : line);
}

void OutputPane::appendLineOnItsOwn(const ArrivedText &line)
{
    const qsizetype length = newestText.length();
    if (length > 0 && newestText.at(length - 1) != u'\n')
        appendReceived(QLatin1StringView("\r\n"));
    appendArrival(line);
    appendReceived(QLatin1StringView("\r\n"));
}

// Both branches lead to the same template, which cuts the view it is given at the offsets of the
// style changes, so those offsets count characters of that view.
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
    keepOfferedSelectionBeforeDrop(newestText.mayDropOnAppending(
        text.size(), changes.empty() ? 0 : qsizetype(changes.size()) + 1));
    forgetCaretColumnIfJoined(text.front() == u'\n');
    const PaneText::Origin before = newestText.origin();
    qsizetype from = 0;
    for (const StyleChange &change : changes) {
        newestText.append(text.sliced(from, change.offset - from));
        newestText.setStyle(change.style);
        from = change.offset;
    }
    newestText.append(from == 0 ? text : text.sliced(from));
    if (!changes.empty())
        newestText.setStyle(TextStyle());
    followDroppedText(before);
    textAdded();
}

void OutputPane::setMemoryLimit(qint64 bytes)
{
    keepOfferedSelectionBeforeDrop(bytes < newestText.memoryBytes());
    const PaneText::Origin before = newestText.origin();
    newestText.setMemoryLimit(bytes);
    followDroppedText(before);
    textAdded();
}

// When the oldest text has made room for new, the caret, the selection and the view stay on the
// text they were on; what was on dropped text moves to the first line kept. A view that follows
// the end goes on following it. Looking back, the view is on another page.
void OutputPane::followDroppedText(const PaneText::Origin &before)
{
    if (newestText.origin() != before && showsNewestPage())
        followTextDroppedFromFront(before);
}

// The primary selection reads the pane by position; text about to be dropped may be what it
// offers, so it takes a copy of its own first.
void OutputPane::keepOfferedSelectionBeforeDrop(bool mayDrop)
{
    if (mayDrop)
        offeredSelection().keepBeforeChange(newestText);
}

// A caret right after a final CR finds itself on the line before once the LF of that CR arrives.
void OutputPane::forgetCaretColumnIfJoined(bool addedStartsWithLf)
{
    const qsizetype caret = caretPosition();
    if (addedStartsWithLf && showsNewestPage() && caret == newestText.length() && caret > 0
        && newestText.at(caret - 1) == u'\r')
        PaneView::caret().forgetColumn();
}

void OutputPane::insertLineAtEnd(const QString &line)
{
    keepOfferedSelectionBeforeDrop(newestText.mayDropOnAppending(line.size() + 2));
    const PaneText::Origin before = newestText.origin();
    newestText.appendLine(line);
    followDroppedText(before);
    textAdded();
    if (showsNewestPage()) // else the caret is on the page shown
        putCaretAtEnd();
}

void OutputPane::clear()
{
    // A selection the desktop still offers keeps its text when the pane's goes.
    offeredSelection().keepBeforeChange(newestText);
    const qsizetype length = paneText().length();
    newestText.clear();
    if (showsNewestPage())
        showText(newestText, {}, length);
}

void OutputPane::startNewPage(const QVariant &query)
{
    const bool wasNewest = showsNewestPage();
    const qsizetype length = paneText().length();
    tellDropped(pages.keepNewest(place(), query));
    showText(newestText, {}, length);
    if (!wasNewest)
        emit pageShown();
    emit pagesChanged();
}

void OutputPane::showPage(int page)
{
    if (page < 0 || page >= pages.count() || page == pages.shown())
        return;
    applyPendingText(); // the place left is where the view stands now
    const qsizetype length = paneText().length();
    const PanePages::Place at = pages.show(page, place());
    showText(pages.shownText(), at, length);
    emit pageShown();
    emit pagesChanged();
}

void OutputPane::batchShown()
{
    tellDropped(pages.keepWithinBounds());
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
