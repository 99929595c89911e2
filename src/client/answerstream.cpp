#include "answerstream.h"

#include "querytext.h"

namespace {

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

TextStyle styleAt(const StyleChanges &changes, qsizetype offset)
{
    TextStyle style;
    for (const StyleChange &change : changes) {
        if (change.offset > offset)
            break;
        style = change.style;
    }
    return style;
}

// front, then back, each in the styles it came with.
ArrivedText joined(const ArrivedText &front, const ArrivedText &back)
{
    if (front.isEmpty())
        return back;
    if (back.isEmpty())
        return front;
    ArrivedText text =
        front.isPlainAscii() && back.isPlainAscii()
            ? ArrivedText::plainAscii(front.plainAsciiBytes() + back.plainAsciiBytes())
            : ArrivedText(front.toString() + back.toString());
    StyleChanges changes = front.styleChanges();
    const qsizetype offset = front.size();
    addStyleChange(changes, TextStyle(), offset, styleAt(back.styleChanges(), 0));
    for (const StyleChange &change : back.styleChanges())
        addStyleChange(changes, TextStyle(), offset + change.offset, change.style);
    text.setStyleChanges(std::move(changes));
    return text;
}

// The length of the CR, LF or CR LF that ends the text.
qsizetype lineEndLength(const ArrivedText &text)
{
    const qsizetype size = text.size();
    if (size == 0)
        return 0;
    if (text.at(size - 1) == u'\n')
        return size >= 2 && text.at(size - 2) == u'\r' ? 2 : 1;
    return text.at(size - 1) == u'\r' ? 1 : 0;
}

bool endsInBareLf(const ArrivedText &text)
{
    return lineEndLength(text) == 1 && text.at(text.size() - 1) == u'\n';
}

// Splits the last count characters, a line end, off the text; each part keeps its styles.
ArrivedText takeEnd(ArrivedText &text, qsizetype count)
{
    if (count == 0)
        return {};
    const qsizetype head = text.size() - count;
    QByteArray end;
    for (qsizetype i = head; i < text.size(); ++i)
        end += char(text.at(i).unicode());
    ArrivedText tail = ArrivedText::plainAscii(end);
    StyleChanges tailChanges;
    addStyleChange(tailChanges, TextStyle(), 0, styleAt(text.styleChanges(), head));
    StyleChanges headChanges;
    for (const StyleChange &change : text.styleChanges()) {
        if (change.offset < head)
            headChanges.push_back(change);
        else if (change.offset > head)
            addStyleChange(tailChanges, TextStyle(), change.offset - head, change.style);
    }
    tail.setStyleChanges(std::move(tailChanges));
    ArrivedText rest = text.isPlainAscii()
                           ? ArrivedText::plainAscii(text.plainAsciiBytes().first(head))
                           : ArrivedText(text.decodedText().first(head));
    rest.setStyleChanges(std::move(headChanges));
    text = std::move(rest);
    return tail;
}

// The rule on the end of the answer. The CR it puts before a final LF takes that LF's style, so
// the changes stand as they are.
void applyLineEndRuleTo(ArrivedText &text)
{
    const StyleChanges changes = text.styleChanges();
    if (text.isPlainAscii()) {
        QByteArray bytes = text.plainAsciiBytes();
        if (bytes.endsWith('\n') && !bytes.endsWith("\r\n"))
            bytes.insert(bytes.size() - 1, '\r');
        text = ArrivedText::plainAscii(bytes);
    } else {
        text = ArrivedText(applyLineEndRule(text.decodedText()));
    }
    text.setStyleChanges(changes);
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

// The arrival decoded, the line-end rule not yet applied. Plain ASCII, as nearly every answer
// is, comes as its bytes, which are its characters.
ArrivedText AnswerStream::decode(const QByteArray &arrival, qint64 *sequenceBytes)
{
    *sequenceBytes = 0;
    if (!colours) {
        return decoder.showsAsIs(arrival) ? ArrivedText::plainAscii(arrival)
                                          : ArrivedText(decoder.decode(arrival));
    }
    const TextStyle start = sgr.style();
    const SgrParser::Output out = sgr.take(arrival);
    *sequenceBytes = out.consumed;
    // Between the sequences the offsets of the changes stand as they are.
    if (decoder.showsAsIs(out.text)) {
        ArrivedText text = ArrivedText::plainAscii(out.text);
        text.setStyleChanges(withStart(start, out.changes, out.text.size()));
        return text;
    }
    StyleChanges changes;
    const QString decoded = decodePieces(out, 0, start, changes);
    ArrivedText text(decoded);
    text.setStyleChanges(withStart(start, changes, decoded.size()));
    return text;
}

// What the answer takes, should it end after a byte, grows with every byte: the characters
// decoded, the CR the rule would add to a final LF (which goes only as a character comes after
// that LF) and the bytes of the sequences taken out. So an arrival that fits at its end fits at
// every byte, and the bound falls on the same byte however the answer is cut. Bytes held back
// of an unfinished sequence count only at the end of the answer, since the next arrival may
// finish them.
ArrivedText AnswerStream::take(const QByteArray &arrival)
{
    if (cut || finished)
        return {};
    const AnswerDecoder decoderBefore = decoder;
    const SgrParser sgrBefore = sgr;
    qint64 sequenceBytes = 0;
    const ArrivedText text = joined(lineEnd, decode(arrival, &sequenceBytes));
    if (shown + text.size() + (endsInBareLf(text) ? 1 : 0) + consumed + sequenceBytes > limit) {
        decoder = decoderBefore;
        sgr = sgrBefore;
        return cutArrival(arrival);
    }
    taken += arrival.size();
    consumed += sequenceBytes;
    return handOn(text);
}

// All but the line end at the end, which waits for what comes next.
ArrivedText AnswerStream::handOn(const ArrivedText &decoded)
{
    ArrivedText text = decoded;
    lineEnd = takeEnd(text, lineEndLength(text));
    shown += text.size();
    return text;
}

// The arrival taken byte by byte up to the first that does not fit; the answer ends there.
ArrivedText AnswerStream::cutArrival(const QByteArray &arrival)
{
    const TextStyle start = sgr.style();
    QString fitting;
    StyleChanges changes;
    qint64 sequenceBytes = 0;
    qsizetype fits = 0; // the characters of fitting that fit
    qint64 fitsSequenceBytes = 0;
    qint64 fitsTaken = taken - heldBytes();
    const bool lineEndBareLf = endsInBareLf(lineEnd);
    const bool lineEndCr = !lineEnd.isEmpty() && lineEnd.at(lineEnd.size() - 1) == u'\r';
    for (qsizetype i = 0; i < arrival.size(); ++i) {
        const QByteArray byte = arrival.mid(i, 1);
        if (colours) {
            const SgrParser::Output out = sgr.take(byte);
            sequenceBytes += out.consumed;
            fitting += decodePieces(out, fitting.size(), start, changes);
        } else {
            fitting += decoder.decode(byte);
        }
        const qsizetype size = fitting.size();
        const bool bareLf = size == 0
                                ? lineEndBareLf
                                : fitting.back() == u'\n'
                                      && !(size >= 2 ? fitting.at(size - 2) == u'\r' : lineEndCr);
        if (shown + lineEnd.size() + size + (bareLf ? 1 : 0) + consumed + sequenceBytes > limit)
            break;
        fits = size;
        fitsSequenceBytes = sequenceBytes;
        fitsTaken = taken + i + 1 - heldBytes();
    }
    taken = fitsTaken;
    consumed += fitsSequenceBytes;
    cut = true;
    // The bytes past the cut are not taken, a started sequence too.
    decoder = AnswerDecoder();
    sgr = SgrParser();
    ArrivedText text(fitting.left(fits));
    if (colours)
        text.setStyleChanges(withStart(start, changes, fits));
    return endWith(joined(lineEnd, text));
}

ArrivedText AnswerStream::finish()
{
    if (finished)
        return {};
    finished = true;
    if (cut)
        return {}; // all that fitted went with the cut
    const TextStyle style = sgr.style();
    const qsizetype held = heldBytes();
    QString rest = decoder.decode(sgr.flush());
    rest += decoder.flush();
    ArrivedText restText(rest);
    restText.setStyleChanges(withStart(style, {}, rest.size()));
    ArrivedText text = joined(lineEnd, restText);
    if (shown + text.size() + (endsInBareLf(text) ? 1 : 0) + consumed > limit) {
        // The bytes of an unfinished sequence do not fit: they are left out whole.
        text = lineEnd;
        taken -= held;
        cut = true;
    }
    return endWith(text);
}

// The last of the answer: nothing follows the line end, and the rule applies.
ArrivedText AnswerStream::endWith(ArrivedText text)
{
    lineEnd = {};
    applyLineEndRuleTo(text);
    shown += text.size();
    return text;
}
