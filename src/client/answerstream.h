#pragma once

#include "answerdecoder.h"
#include "arrivedtext.h"
#include "sgrparser.h"

#include <QByteArray>
#include <QString>

// One finger answer as the pane is to show it, arrival by arrival: each arrival decoded, the
// line-end rule applied to it, and the whole held to a bound on the characters shown. Apart
// from any socket, so that any cut of any bytes into arrivals can be tried on it.
//
// With colours shown, SGR sequences are taken out of the bytes before they are decoded and each
// arrival carries the styles they set. The bytes of the sequences taken out count towards the
// bound as characters do, so that an answer of nothing but colour changes ends there too.
class AnswerStream
{
public:
    enum class Colours { Shown, AsText };

    explicit AnswerStream(qint64 characterLimit, Colours shownAs = Colours::AsText)
        : limit(characterLimit), colours(shownAs == Colours::Shown)
    {}
    void setLimit(qint64 characters) { limit = characters; }

    // What one arrival shows. An arrival that does not fit whole shows as much of it as fits,
    // cut between characters (a UTF-8 sequence or an SGR sequence that does not fit whole is
    // left out whole), and the answer is then cut: later arrivals show nothing.
    ArrivedText take(const QByteArray &arrival);
    // What is still held back at the end of the answer, the line-end rule applied.
    QString finish() { return finishText().toString(); }
    ArrivedText finishText();

    bool isCut() const { return cut; }
    // Bytes taken so far: every byte of every arrival before a cut, those that fit of the cut.
    qint64 bytesTaken() const { return taken; }
    // Characters shown so far, line-end rule included.
    qint64 characters() const { return shown; }
    // Bytes of SGR sequences taken out of the text so far.
    qint64 sequenceBytes() const { return consumed; }

private:
    ArrivedText textOf(const QByteArray &arrival, qint64 *sequenceBytes);
    QString decodePieces(const SgrParser::Output &out, qsizetype base, const TextStyle &start,
                         StyleChanges &changes);
    qsizetype heldCharacters() const;
    bool holdsBytes() const { return decoder.holdsBytes() || sgr.holdsBytes(); }
    ArrivedText cutArrival(const QByteArray &arrival);
    ArrivedText count(ArrivedText text);

    AnswerDecoder decoder;
    SgrParser sgr;
    qint64 limit;
    qint64 taken = 0;
    qint64 shown = 0;
    qint64 consumed = 0;
    bool colours;
    bool cut = false;
};
