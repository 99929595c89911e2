#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of one finger answer into text for the pane, arrival by arrival.
//
// Valid UTF-8 shows as such, also when a character is split across two arrivals; any byte that
// is not part of valid UTF-8 shows as its Latin-1 character, so nothing is ever dropped.
// Control characters other than TAB, CR and LF are shown in caret notation (ESC as ^[, DEL as ^?,
// C1 controls as M-^[ and so on): a server's escape sequences must never reach a terminal that
// later shows a saved log. Direction controls, which would turn text around on screen, show as
// their code points (<U+202E>).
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

// A one-line text, such as a host name in the status line, shown by the same rule as an answer;
// TAB, CR and LF are shown in caret notation too, since they would break the line.
QString visibleLine(const QString &text);
