#pragma once

#include <QtGlobal>

class PaneText;
class QObject;

// Tells assistive technology how the output pane's text, caret and selection changed, in as few
// events as the changes allow. The pane only ever grows at its end and loses text at its start
// (a clear, or the oldest lines dropped), so everything since the last report comes down to one
// removal at the start and one insertion at the end, however many pieces made them.
//
// The pane reports once per repaint batch, so a long answer arriving in small pieces becomes a
// few events, not one per piece; no event copies more than ChangeLimit characters of text, and
// while no assistive technology listens nothing is copied at all.
class AccessibleTextEvents
{
public:
    explicit AccessibleTextEvents(QObject *paneObject) : pane(paneObject) {}

    // Text left the start of the pane: a clear (count is the whole length) or dropped lines.
    void removedFromStart(qsizetype count) { droppedFromStart += count; }

    // Sends what changed since the last report: the removal, then the insertion, then the
    // caret and the selection.
    void report(const PaneText &text, qsizetype caret, qsizetype selectionStart,
                qsizetype selectionEnd);

    // An insertion above this many characters goes out in pieces of it. A removal is not
    // copied but stood for by blanks, as Qt's own text widgets do, and a removal larger than
    // this is reported as this many: readers ask for the text again rather than count.
    static constexpr qsizetype ChangeLimit = qsizetype(1) << 20;

private:
    QObject *pane;
    qsizetype reportedLength = 0;
    qsizetype droppedFromStart = 0;
    qsizetype reportedCaret = 0;
    qsizetype reportedSelectionStart = 0;
    qsizetype reportedSelectionEnd = 0;
};
