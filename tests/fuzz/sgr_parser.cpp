// The SGR parser, on any bytes cut into arrivals anywhere: it takes out exactly the well-formed
// sequences a plain scan of the whole finds, whatever the cuts, holds back less than its longest
// sequence, and loses no other byte. Through the answer stream with colours shown, an answer
// stays within its bound, sequences counted, and every style change lies inside its arrival.

#include "fuzzinput.h"

#include "client/answerstream.h"
#include "client/sgrparser.h"

#include <QByteArrayList>

namespace {

bool isParameterByte(char byte)
{
    return (byte >= '0' && byte <= '9') || byte == ';' || byte == ':';
}

// The reference: the whole input at once, each ESC looked at in turn.
QByteArray withoutSequences(const QByteArray &bytes, qsizetype *removed)
{
    QByteArray text;
    *removed = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        // A candidate that fails is not skipped: only its ESC is copied below and the scan goes on
        // at the next byte, so a second ESC inside it still gets its turn. ESC [ 1 ESC [ 0 m
        // leaves ESC [ 1 as text and removes 4 bytes.
        if (bytes.at(i) == '\x1b' && i + 1 < bytes.size() && bytes.at(i + 1) == '[') {
            qsizetype end = i + 2;
            while (end < bytes.size() && isParameterByte(bytes.at(end)))
                ++end;
            // The length counts both ESC and the m: for ESC [ 1 m at 0, end is 3 and the length 4.
            // A sequence longer than the bound stays in the text.
            if (end < bytes.size() && bytes.at(end) == 'm'
                && end + 1 - i <= SgrParser::LongestSequence) {
                *removed += end + 1 - i;
                i = end + 1;
                continue;
            }
        }
        text += bytes.at(i++);
    }
    return text;
}

QString describe(const StyleChanges &changes)
{
    QString text;
    for (const StyleChange &change : changes)
        text += QStringLiteral("%1:%2/%3/%4 ")
                    .arg(change.offset)
                    .arg(change.style.foreground, 0, 16)
                    .arg(change.style.background, 0, 16)
                    .arg(change.style.bold);
    return text;
}

} // namespace

// The first choice sets the answer's bound, the rest becomes the arrivals. Parser in pieces,
// parser in one call and plain scan have to agree; the answer stream is held to its bound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const unsigned limitChoice = input.takeChoice16();
    const qint64 limit = qint64(limitChoice) + 1;

    QByteArray whole;
    QByteArrayList arrivals;
    while (!input.isEmpty()) {
        arrivals << input.takePiece();
        whole += arrivals.last();
    }

    SgrParser inPieces;
    QByteArray text;
    StyleChanges changes;
    qsizetype consumed = 0;
    for (const QByteArray &arrival : std::as_const(arrivals)) {
        // Read before take, which may change the parser's style; the first change recorded needs
        // the style that stood before it.
        const TextStyle before = inPieces.style();
        const SgrParser::Output out = inPieces.take(arrival);
        FUZZ_CHECK(inPieces.heldBytes().size() < SgrParser::LongestSequence, describe(arrival));
        // Starting at -1 admits a change at offset 0, while two at one offset fail. The end of the
        // text is allowed, as a sequence may close the arrival and style only what follows.
        qsizetype previous = -1;
        for (const StyleChange &change : out.changes) {
            FUZZ_CHECK(change.offset > previous && change.offset <= out.text.size(),
                       describe(arrival));
            previous = change.offset;
            // Offsets count from the arrival's start: with 5 bytes gathered earlier, a change at 2
            // is kept at 7. So text may grow only after this loop.
            addStyleChange(changes, changes.empty() ? before : changes.back().style,
                           text.size() + change.offset, change.style);
        }
        text += out.text;
        consumed += out.consumed;
    }
    // An unfinished sequence at the end of the input, such as ESC [ 1, is text to the plain scan,
    // so the held bytes must come out here.
    text += inPieces.flush();

    qsizetype removed = 0;
    const QByteArray expected = withoutSequences(whole, &removed);
    FUZZ_CHECK(text == expected, describe(text) + " != " + describe(expected));
    FUZZ_CHECK(consumed == removed, QString::number(consumed));

    SgrParser atOnce;
    const SgrParser::Output out = atOnce.take(whole);
    FUZZ_CHECK(out.text + atOnce.flush() == expected, describe(whole));
    StyleChanges wholeChanges;
    for (const StyleChange &change : out.changes)
        addStyleChange(wholeChanges, TextStyle(), change.offset, change.style);
    // Rebuilt by the same calls as the list above, from the default style, so that the two compare
    // on equal terms.
    StyleChanges pieceChanges;
    for (const StyleChange &change : changes)
        addStyleChange(pieceChanges, TextStyle(), change.offset, change.style);
    FUZZ_CHECK(pieceChanges == wholeChanges,
               describe(pieceChanges) + " != " + describe(wholeChanges));
    FUZZ_CHECK(inPieces.style() == atOnce.style(), describe(whole));

    AnswerStream stream(limit, AnswerStream::Colours::Shown);
    for (const QByteArray &arrival : std::as_const(arrivals)) {
        const ArrivedText shown = stream.take(arrival);
        qsizetype previous = -1;
        for (const StyleChange &change : shown.styleChanges()) {
            // Stricter than for the parser: a change at the very end, with no character of this
            // arrival after it, fails.
            FUZZ_CHECK(change.offset > previous && change.offset < shown.size(), describe(arrival));
            previous = change.offset;
        }
        FUZZ_CHECK(stream.characters() + stream.sequenceBytes() <= limit, describe(arrival));
    }
    stream.finish();
    // Checked once more, so that whatever finish adds counts against the bound too.
    FUZZ_CHECK(stream.characters() + stream.sequenceBytes() <= limit,
               QString::number(stream.characters()));
    return 0;
}
