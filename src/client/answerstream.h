#pragma once

#include "answerdecoder.h"
#include "arrivedtext.h"
#include "sgrparser.h"

#include <QByteArray>
#include <QString>

// One finger answer as the pane is to show it, arrival by arrival: each arrival decoded, the
// line-end rule applied at the answer's end, and the whole held to a bound on the characters
// shown. Apart from any socket, so that any cut of any bytes into arrivals can be tried on it.
//
// What the pane shows does not depend on how the network cut the answer: every cut of the same
// bytes gives the text of the answer in one piece, its styles and its cut at the bound too. The
// line-end rule therefore works on the answer, not on the arrival: the answer's final LF, when no
// CR stands before it, is shown as CR LF. A CR or LF that ends an arrival is held back until the
// next arrival or the end of the answer says whether the answer ends there.
//
// With colours shown, SGR sequences are taken out of the bytes before they are decoded and each
// arrival carries the styles they set. The bytes of the sequences taken out count towards the
// bound as characters do, so that an answer of nothing but colour changes ends there too.
class AnswerStream
{
public:
    enum class Colours { Shown, AsText };

    // With colours shown, the text starts in startStyle: a part of an answer, shown apart, starts
    // in the style the answer stood in there.
    explicit AnswerStream(qint64 characterLimit, Colours shownAs = Colours::AsText,
                          const TextStyle &startStyle = TextStyle())
        : sgr(startStyle), limit(characterLimit), colours(shownAs == Colours::Shown)
    {}
    void setLimit(qint64 characters) { limit = characters; }

    // What one arrival shows. The answer stops before the first character (or SGR sequence) that
    // would take it past the bound, the CR the rule adds included: what fits of the arrival is
    // shown, cut between characters (a UTF-8 sequence or an SGR sequence that does not fit whole
    // is left out whole), and later arrivals show nothing.
    ArrivedText take(const QByteArray &arrival);
    // The end of the answer, however it ends: what is still held back, the line-end rule applied.
    // Bytes of a sequence left unfinished show as their own characters when they fit, and are
    // left out whole, cutting the answer, when they do not.
    ArrivedText finish();

    bool isCut() const { return cut; }
    // Bytes taken so far: every byte of every arrival, until a cut; after one, those up to the
    // last character shown.
    qint64 bytesTaken() const { return taken; }
    // Characters handed on so far, line-end rule included.
    qint64 characters() const { return shown; }
    // Bytes of SGR sequences taken out of the text so far.
    qint64 sequenceBytes() const { return consumed; }

private:
    ArrivedText decode(const QByteArray &arrival, qint64 *sequenceBytes);
    QString decodePieces(const SgrParser::Output &out, qsizetype base, const TextStyle &start,
                         StyleChanges &changes);
    qsizetype heldBytes() const { return decoder.heldByteCount() + sgr.heldBytes().size(); }
    ArrivedText handOn(const ArrivedText &decoded);
    ArrivedText cutArrival(const QByteArray &arrival);
    ArrivedText endWith(ArrivedText text);

    AnswerDecoder decoder;
    SgrParser sgr;
    ArrivedText lineEnd; // the CR, LF or CR LF at the end of what was decoded, held back
    qint64 limit;
    qint64 taken = 0;
    qint64 shown = 0;
    qint64 consumed = 0;
    bool colours;
    bool cut = false;
    bool finished = false;
};
