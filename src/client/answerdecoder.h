#pragma once

#include <QByteArray>
#include <QString>

// Turns the bytes of one finger answer into text for the pane, arrival by arrival.
//
// Valid UTF-8 shows as such, also when a character is split across two arrivals; any byte that
// is not part of valid UTF-8 shows as its Latin-1 character, so nothing is ever dropped.
// Control characters other than TAB, CR and LF are shown in caret notation (ESC as ^[, DEL as ^?,
// C1 controls as M-^[ and so on): a server's escape sequences must never reach a terminal that
// later shows a saved log.
class AnswerDecoder
{
public:
    QString decode(const QByteArray &bytes);
    // Whatever is still held back at the end of the answer (an unfinished UTF-8 sequence).
    QString flush();

private:
    QByteArray pending; // the start of a UTF-8 sequence that the next arrival completes
};
