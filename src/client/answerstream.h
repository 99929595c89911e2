#pragma once

#include "answerdecoder.h"
#include "arrivedtext.h"

#include <QByteArray>
#include <QString>

// One finger answer as the pane is to show it, arrival by arrival: each arrival decoded, the
// line-end rule applied to it, and the whole held to a bound on the characters shown. Apart
// from any socket, so that any cut of any bytes into arrivals can be tried on it.
class AnswerStream
{
public:
    explicit AnswerStream(qint64 characterLimit) : limit(characterLimit) {}
    void setLimit(qint64 characters) { limit = characters; }

    // What one arrival shows. An arrival that does not fit whole shows as much of it as fits,
    // cut between characters (a UTF-8 sequence that does not fit whole is left out whole), and
    // the answer is then cut: later arrivals show nothing.
    ArrivedText take(const QByteArray &arrival);
    // What is still held back at the end of the answer, the line-end rule applied.
    QString finish();

    bool isCut() const { return cut; }
    // Bytes taken so far: every byte of every arrival before a cut, those that fit of the cut.
    qint64 bytesTaken() const { return taken; }
    // Characters shown so far, line-end rule included.
    qint64 characters() const { return shown; }

private:
    ArrivedText cutArrival(const QByteArray &arrival);
    ArrivedText count(ArrivedText text);

    AnswerDecoder decoder;
    qint64 limit;
    qint64 taken = 0;
    qint64 shown = 0;
    bool cut = false;
};
