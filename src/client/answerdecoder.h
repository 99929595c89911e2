#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of one finger answer into text for the pane, arrival by arrival.
//
// Valid UTF-8 shows as such, also when a character is split across two arrivals; any byte that
// is not part of valid UTF-8 shows as its Latin-1 character, so nothing is ever dropped.
// Each character then shows as appendVisible() shows it (visibletext.h): control characters
// other than TAB, CR and LF in caret notation, direction controls as their code points.
class AnswerDecoder
{
public:
    QString decode(const QByteArray &bytes);
    // Whether decode() would give these bytes back unchanged, each as its own character: plain
    // printable ASCII, TAB, CR and LF, with no sequence held back from an earlier arrival.
    bool showsAsIs(const QByteArray &bytes) const;
    // Whatever is still held back at the end of the answer (an unfinished UTF-8 sequence).
    QString flush();
    bool holdsBytes() const { return !pending.isEmpty(); }
    qsizetype heldByteCount() const { return pending.size(); }

private:
    QByteArray pending; // the start of a UTF-8 sequence that the next arrival completes
};
