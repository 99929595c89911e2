#include "answerstream.h"

#include "querytext.h"

namespace {

// How long an arrival is once the line-end rule has made its final LF a CR LF.
qsizetype shownLength(const QString &arrival)
{
    return arrival.size() + (arrival.endsWith(u'\n') && !arrival.endsWith(u"\r\n") ? 1 : 0);
}

// The changes of a text of this many characters, with the style it starts in; those at its
// end or past it mark nothing.
StyleChanges withStart(const TextStyle &start, const StyleChanges &changes, qsizetype size)
{
    StyleChanges all;
    addStyleChange(all, TextStyle(), 0, start);
    for (const StyleChange &change : changes) {
        if (change.offset < size)
            addStyleChange(all, TextStyle(), change.offset, change.style);
    }
    if (!all.empty() && all.back().offset >= size)
        all.pop_back();
    return all;
}

} // namespace

// Decodes the bytes the SGR parser left, piece by piece between its changes, so that the
// offset of each change is known in characters; adds the changes, moved by base, to those of
// a text that starts in the style start.
QString AnswerStream::decodePieces(const SgrParser::Output &out, qsizetype base,
                                   const TextStyle &start, StyleChanges &changes)
{
    QString decoded;
    qsizetype from = 0;
    for (const StyleChange &change : out.changes) {
        decoded += decoder.decode(out.text.mid(from, change.offset - from));
        addStyleChange(changes, start, base + decoded.size(), change.style);
        from = change.offset;
    }
    decoded += decoder.decode(from == 0 ? out.text : out.text.mid(from));
    return decoded;
}

ArrivedText AnswerStream::textOf(const QByteArray &arrival, qint64 *sequenceBytes)
{
    *sequenceBytes = 0;
    if (!colours)
        return textToShow(decoder, arrival);
    const TextStyle start = sgr.style();
    const SgrParser::Output out = sgr.take(arrival);
    *sequenceBytes = out.consumed;
    // Plain ASCII between the sequences, as nearly every coloured answer is: its bytes are its
    // characters, and the offsets of the changes stand as they are.
    if (showsAsPlainAscii(decoder, out.text)) {
        ArrivedText text = ArrivedText::plainAscii(out.text);
        text.setStyleChanges(withStart(start, out.changes, out.text.size()));
        return text;
    }
    StyleChanges changes;
    const QString decoded = decodePieces(out, 0, start, changes);
    // A CR put before the final LF takes that LF's style.
    ArrivedText text(applyLineEndRule(decoded));
    text.setStyleChanges(withStart(start, changes, decoded.size()));
    return text;
}

// What the bytes held back would show, should the answer end here.
qsizetype AnswerStream::heldCharacters() const
{
    if (!holdsBytes())
        return 0;
    AnswerDecoder rest(decoder);
    return rest.decode(sgr.heldBytes()).size() + rest.flush().size();
}

ArrivedText AnswerStream::take(const QByteArray &arrival)
{
    if (cut)
        return {};
    const AnswerDecoder decoderBefore = decoder;
    const SgrParser sgrBefore = sgr;
    qint64 sequenceBytes = 0;
    const ArrivedText text = textOf(arrival, &sequenceBytes);
    if (shown + consumed + sequenceBytes + text.size() + heldCharacters() > limit) {
        decoder = decoderBefore;
        sgr = sgrBefore;
        return cutArrival(arrival);
    }
    taken += arrival.size();
    consumed += sequenceBytes;
    return count(text);
}

// As much of the arrival as fits is shown, taken byte by byte, so that the answer never takes
// more than the limit and the count of bytes names the byte it stops after.
ArrivedText AnswerStream::cutArrival(const QByteArray &arrival)
{
    const TextStyle start = sgr.style();
    QString fitting;
    StyleChanges changes;
    qint64 sequenceBytes = 0;
    qsizetype whole = 0; // the characters up to the last complete one
    qsizetype wholeBytes = 0;
    qint64 wholeSequenceBytes = 0;
    for (qsizetype i = 0; i < arrival.size(); ++i) {
        const QByteArray byte = arrival.mid(i, 1);
        if (colours) {
            const SgrParser::Output out = sgr.take(byte);
            sequenceBytes += out.consumed;
            fitting += decodePieces(out, fitting.size(), start, changes);
        } else {
            fitting += decoder.decode(byte);
        }
        if (shown + consumed + sequenceBytes + shownLength(fitting) > limit)
            break;
        if (!holdsBytes()) {
            whole = fitting.size();
            wholeBytes = i + 1;
            wholeSequenceBytes = sequenceBytes;
        }
    }
    taken += wholeBytes;
    consumed += wholeSequenceBytes;
    cut = true;
    // The bytes past the cut are not taken, a started sequence too.
    decoder = AnswerDecoder();
    sgr = SgrParser();
    ArrivedText text(applyLineEndRule(fitting.left(whole)));
    if (colours)
        text.setStyleChanges(withStart(start, changes, whole));
    return count(std::move(text));
}

ArrivedText AnswerStream::finishText()
{
    const TextStyle style = sgr.style();
    QString rest = decoder.decode(sgr.flush());
    rest = applyLineEndRule(rest + decoder.flush());
    shown += rest.size();
    ArrivedText text(rest);
    text.setStyleChanges(withStart(style, {}, rest.size()));
    return text;
}

ArrivedText AnswerStream::count(ArrivedText text)
{
    shown += text.size();
    return text;
}
