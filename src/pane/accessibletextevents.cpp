/*
 * Tells assistive tools how a pane's text changed by comparing it with the state kept from the
 * previous report. Text is taken to go at the start and to come at the end; the caret and
 * selection follow once the text events are out, so their offsets fit the new text.
 */
#include "accessibletextevents.h"

#include "panetext.h"

#include <QAccessible>

namespace {

// Offsets of the accessibility interfaces are ints; text beyond them cannot be told about.
int offset(qsizetype position)
{
    return int(qMin<qsizetype>(position, INT_MAX));
}

} // namespace

void AccessibleTextEvents::report(const PaneText &text, qsizetype caret, qsizetype selectionStart,
                                  qsizetype selectionEnd)
{
    const qsizetype length = text.length();
    qsizetype removed = qMin(reportedLength, droppedFromStart);
    qsizetype kept = reportedLength - removed;
    // With 100 characters reported, 10 dropped and 70 there now, kept starts at 90; the 20 too
    // many raise removed to 30 and nothing is inserted.
    if (kept > length) { // text went without being told about: count it as removed
        removed += kept - length;
        kept = length;
    }
    // The record is updated even when accessibility is inactive, so a tool that starts later hears
    // only of changes from then on.
    droppedFromStart = 0;
    reportedLength = length;
    const bool caretMoved = caret != reportedCaret;
    const bool selectionChanged =
        selectionStart != reportedSelectionStart || selectionEnd != reportedSelectionEnd;
    reportedCaret = caret;
    reportedSelectionStart = selectionStart;
    reportedSelectionEnd = selectionEnd;
    if (!QAccessible::isActive())
        return;

    // The removed characters are no longer at hand, so blanks stand in for them, at most
    // ChangeLimit.
    if (removed > 0) {
        QAccessibleTextRemoveEvent event(pane, 0, QString(qMin(removed, ChangeLimit), u' '));
        QAccessible::updateAccessibility(&event);
    }
    for (qsizetype from = kept; from < length && from < INT_MAX; from += ChangeLimit) {
        const qsizetype count = qMin(ChangeLimit, length - from);
        QAccessibleTextInsertEvent event(pane, offset(from), text.substring(from, count));
        QAccessible::updateAccessibility(&event);
    }
    if (caretMoved) {
        QAccessibleTextCursorEvent event(pane, offset(caret));
        QAccessible::updateAccessibility(&event);
    }
    if (selectionChanged) {
        QAccessibleTextSelectionEvent event(pane, offset(selectionStart), offset(selectionEnd));
        QAccessible::updateAccessibility(&event);
    }
}
