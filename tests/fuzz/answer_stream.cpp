// Answer decoding, differential: arbitrary bytes, cut into arrivals at chosen points, must show
// exactly what a plain reference decoder shows for the same arrivals, and the pane's text store
// must hold exactly that text, cut into the same lines. The character bound is chosen by the
// input, so that inputs reach it.

#include "fuzzinput.h"

#include "client/answerstream.h"
#include "client/fingerquery.h"
#include "pane/panetext.h"

#include <QList>

namespace {

// The reference: one byte at a time, a sequence judged by the code points it could still
// become, every character shown by a table of its own.
class ReferenceDecoder
{
public:
    // Feeds one byte; what it completes is added to the text taken by takeText().
    void feed(unsigned char byte)
    {
        held.append(char(byte));
        while (!held.isEmpty()) {
            const auto lead = static_cast<unsigned char>(held.at(0));
            if (lead < 0x80 || !couldBecomeCharacter()) {
                show(lead); // ASCII, or a byte that is no UTF-8: as Latin-1
                held.remove(0, 1);
                continue;
            }
            if (held.size() < sequenceLength(lead))
                break; // wait for more
            show(codePoint());
            held.clear();
        }
    }
    QString feed(const QByteArray &bytes)
    {
        for (const char byte : bytes)
            feed(static_cast<unsigned char>(byte));
        return takeText();
    }
    QString takeText() { return std::exchange(text, QString()); }
    bool holdsBytes() const { return !held.isEmpty(); }
    // What the held bytes show if the answer ends now.
    QString heldText() const
    {
        ReferenceDecoder other;
        for (const char byte : held)
            other.show(static_cast<unsigned char>(byte));
        return other.text;
    }

private:
    static int sequenceLength(unsigned char lead)
    {
        if ((lead & 0xE0) == 0xC0)
            return 2;
        if ((lead & 0xF0) == 0xE0)
            return 3;
        if ((lead & 0xF8) == 0xF0)
            return 4;
        return 0;
    }

    char32_t codePoint() const
    {
        const int length = sequenceLength(static_cast<unsigned char>(held.at(0)));
        char32_t value = static_cast<unsigned char>(held.at(0)) & (0x7F >> length);
        for (int i = 1; i < length; ++i)
            value = value << 6 | (static_cast<unsigned char>(held.at(i)) & 0x3F);
        return value;
    }

    // Whether the held bytes start a sequence that some continuation makes a character of:
    // the code points the sequence can still become meet the range its length may encode.
    bool couldBecomeCharacter() const
    {
        const auto lead = static_cast<unsigned char>(held.at(0));
        const int length = sequenceLength(lead);
        if (length == 0 || held.size() > length)
            return false;
        quint32 low = lead & (0x7F >> length);
        quint32 high = low;
        for (int i = 1; i < length; ++i) {
            if (i < held.size()) {
                const auto byte = static_cast<unsigned char>(held.at(i));
                if ((byte & 0xC0) != 0x80)
                    return false;
                low = low << 6 | (byte & 0x3F);
                high = high << 6 | (byte & 0x3F);
            } else {
                low = low << 6;
                high = high << 6 | 0x3F;
            }
        }
        const auto meets = [low, high](quint32 from, quint32 to) {
            return low <= to && high >= from;
        };
        switch (length) {
        case 2:
            return meets(0x80, 0x7FF);
        case 3:
            return meets(0x800, 0xD7FF) || meets(0xE000, 0xFFFF);
        default:
            return meets(0x10000, 0x10FFFF);
        }
    }

    void show(char32_t code)
    {
        static const char *const c0[] = {"^@", "^A", "^B", "^C", "^D",  "^E", "^F", "^G",
                                         "^H", "^I", "^J", "^K", "^L",  "^M", "^N", "^O",
                                         "^P", "^Q", "^R", "^S", "^T",  "^U", "^V", "^W",
                                         "^X", "^Y", "^Z", "^[", "^\\", "^]", "^^", "^_"};
        static const QList<char32_t> directionControls = {0x202A, 0x202B, 0x202C, 0x202D, 0x202E,
                                                          0x2066, 0x2067, 0x2068, 0x2069};
        if (code == '\t' || code == '\r' || code == '\n')
            text += QChar(char16_t(code));
        else if (code < 0x20)
            text += QLatin1String(c0[code]);
        else if (code == 0x7F)
            text += QLatin1String("^?");
        else if (code >= 0x80 && code < 0xA0)
            text += QLatin1String("M-") + QLatin1String(c0[code - 0x80]);
        else if (directionControls.contains(code))
            text += QString::asprintf("<U+%04X>", unsigned(code));
        else
            text += QString::fromUcs4(&code, 1);
    }

    QByteArray held;
    QString text;
};

QString lineEndRule(QString arrival)
{
    if (arrival.endsWith(u'\n') && !arrival.endsWith(u"\r\n"))
        arrival.insert(arrival.size() - 1, u'\r');
    return arrival;
}

qsizetype ruledLength(const QString &arrival)
{
    return lineEndRule(arrival).size();
}

bool isPlain(const QByteArray &bytes)
{
    for (const char byte : bytes) {
        if (!((byte >= 0x20 && byte < 0x7F) || byte == '\t' || byte == '\r' || byte == '\n'))
            return false;
    }
    return true;
}

// The display lines of a text as the pane cuts it: at CR LF, LF alone and CR alone.
struct Line
{
    qsizetype start;
    qsizetype length;
};
QList<Line> linesOf(const QString &text)
{
    QList<Line> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        lines.append({start, i - start});
        if (text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    lines.append({start, text.size() - start});
    return lines;
}

qsizetype columnsOf(QStringView line)
{
    qsizetype columns = 0;
    for (const QChar c : line)
        columns =
            c == u'\t' ? columns - columns % PaneText::TabWidth + PaneText::TabWidth : columns + 1;
    return columns;
}

void checkPane(const PaneText &pane, const QString &expected)
{
    FUZZ_CHECK(pane.text() == expected, describe(pane.text()) + " != " + describe(expected));
    const QList<Line> lines = linesOf(expected);
    FUZZ_CHECK(pane.lineCount() == lines.size(), QString::number(pane.lineCount()));
    qsizetype longest = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        FUZZ_CHECK(pane.lineStart(i) == lines[i].start, QString::number(i));
        FUZZ_CHECK(pane.lineLength(i) == lines[i].length, QString::number(i));
        longest =
            qMax(longest, columnsOf(QStringView(expected).mid(lines[i].start, lines[i].length)));
    }
    FUZZ_CHECK(pane.longestLineColumns() == longest, QString::number(pane.longestLineColumns()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    // Half the inputs keep the program's bound; the others one they can reach.
    const unsigned limitChoice = input.takeChoice16();
    const qint64 limit =
        limitChoice & 1 ? qint64(limitChoice >> 1) : FingerQuery::DefaultAnswerLimit;

    AnswerStream stream(limit);
    ReferenceDecoder reference;
    PaneText pane;
    QString expected;
    qint64 expectedBytes = 0;
    bool cut = false;
    while (!input.isEmpty()) {
        const QByteArray arrival = input.takePiece();
        const ArrivedText shown = stream.take(arrival);

        QString expectedArrival;
        if (!cut) {
            ReferenceDecoder whole = reference;
            expectedArrival = lineEndRule(whole.feed(arrival));
            if (expected.size() + expectedArrival.size() + whole.heldText().size() <= limit) {
                reference = whole;
                expectedBytes += arrival.size();
            } else {
                // As much as fits, cut after the last whole character.
                cut = true;
                QString fitting;
                QString fittingWhole;
                qsizetype wholeBytes = 0;
                for (qsizetype i = 0; i < arrival.size(); ++i) {
                    reference.feed(static_cast<unsigned char>(arrival.at(i)));
                    fitting += reference.takeText();
                    if (expected.size() + ruledLength(fitting) > limit)
                        break;
                    if (!reference.holdsBytes()) {
                        fittingWhole = fitting;
                        wholeBytes = i + 1;
                    }
                }
                expectedArrival = lineEndRule(fittingWhole);
                expectedBytes += wholeBytes;
            }
        }
        FUZZ_CHECK(shown.toString() == expectedArrival, describe(arrival) + ": "
                                                            + describe(shown.toString())
                                                            + " != " + describe(expectedArrival));
        if (shown.isPlainAscii())
            FUZZ_CHECK(isPlain(arrival) && shown.plainAsciiView() == QLatin1String(arrival),
                       describe(arrival));
        if (shown.isPlainAscii())
            pane.append(shown.plainAsciiView());
        else
            pane.append(QStringView(shown.decodedText()));
        expected += expectedArrival;
        FUZZ_CHECK(stream.characters() == expected.size(), QString::number(stream.characters()));
        FUZZ_CHECK(stream.isCut() == cut, describe(arrival));
        FUZZ_CHECK(stream.bytesTaken() == expectedBytes, QString::number(stream.bytesTaken()));
    }
    const QString rest = stream.finish();
    const QString expectedRest = cut ? QString() : lineEndRule(reference.heldText());
    FUZZ_CHECK(rest == expectedRest, describe(rest) + " != " + describe(expectedRest));
    pane.append(QStringView(rest));
    expected += expectedRest;
    FUZZ_CHECK(stream.characters() == expected.size(), QString::number(stream.characters()));
    FUZZ_CHECK(expected.size() <= limit, QString::number(expected.size()));
    checkPane(pane, expected);
    return 0;
}
