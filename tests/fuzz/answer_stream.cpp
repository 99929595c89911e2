// Answer decoding, differential: arbitrary bytes, cut into arrivals at chosen points, must give
// the pane exactly what the same bytes give in one piece (text, lines and colours, where the
// bound cuts the answer and the bytes that took), however they are cut; and in one piece,
// without colours, exactly what a plain reference decoder shows, the line-end rule applied to
// the end of the answer. The character bound, and whether colours are shown, are chosen by the
// input, so that inputs reach the bound.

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
    qsizetype heldBytes() const { return held.size(); }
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

bool endsInBareLf(const QString &text)
{
    return text.endsWith(u'\n') && !text.endsWith(u"\r\n");
}

QString lineEndRule(QString answer)
{
    if (endsInBareLf(answer))
        answer.insert(answer.size() - 1, u'\r');
    return answer;
}

// What the answer in one piece shows, by the reference: byte by byte, the answer stops before
// the first byte that takes it past the limit, counting the CR the rule would add at that point;
// what is held of an unfinished sequence at the end shows only when it fits.
struct Expected
{
    QString text;
    qint64 bytes = 0;
    bool cut = false;
};
Expected expectedAnswer(const QByteArray &answer, qint64 limit)
{
    ReferenceDecoder reference;
    QString text;
    qint64 heldBefore = 0;
    for (qsizetype i = 0; i < answer.size(); ++i) {
        reference.feed(static_cast<unsigned char>(answer.at(i)));
        const QString more = text + reference.takeText();
        if (more.size() + (endsInBareLf(more) ? 1 : 0) > limit)
            return {lineEndRule(text), i - heldBefore, true};
        text = more;
        heldBefore = reference.heldBytes();
    }
    const QString whole = text + reference.heldText();
    if (whole.size() + (endsInBareLf(whole) ? 1 : 0) > limit)
        return {lineEndRule(text), answer.size() - heldBefore, true};
    return {lineEndRule(whole), answer.size(), false};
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

// The answer through the stream, arrival by arrival, into a pane as the window puts it there:
// each piece between two changes in its style, plain again after each arrival.
struct Streamed
{
    PaneText pane;
    QList<PaneText::StyledRange> styles;
    qint64 characters = 0;
    qint64 bytes = 0;
    bool cut = false;
};
void stream(const QByteArrayList &arrivals, qint64 limit, bool colours, Streamed &out)
{
    AnswerStream stream(limit,
                        colours ? AnswerStream::Colours::Shown : AnswerStream::Colours::AsText);
    const auto add = [&](const ArrivedText &shown) {
        if (shown.isPlainAscii())
            FUZZ_CHECK(isPlain(shown.plainAsciiBytes()), describe(shown.plainAsciiBytes()));
        const QString text = shown.toString();
        qsizetype from = 0;
        qsizetype previous = -1;
        for (const StyleChange &change : shown.styleChanges()) {
            FUZZ_CHECK(change.offset > previous && change.offset < text.size(), describe(text));
            previous = change.offset;
            out.pane.append(QStringView(text).sliced(from, change.offset - from));
            out.pane.setStyle(change.style);
            from = change.offset;
        }
        out.pane.append(QStringView(text).sliced(from));
        out.pane.setStyle(TextStyle());
        FUZZ_CHECK(stream.characters() + stream.sequenceBytes() <= limit,
                   QString::number(stream.characters()));
    };
    for (const QByteArray &arrival : arrivals)
        add(stream.take(arrival));
    add(stream.finish());
    out.pane.visitStyles(0, out.pane.length(),
                         [&](qsizetype start, qsizetype length, const TextStyle &style) {
                             if (!out.styles.isEmpty() && out.styles.back().style == style)
                                 out.styles.back().length += length;
                             else
                                 out.styles.append({start, length, style});
                         });
    out.characters = stream.characters();
    out.bytes = stream.bytesTaken();
    out.cut = stream.isCut();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    // Half the inputs keep the program's bound; the others one they can reach.
    const unsigned limitChoice = input.takeChoice16();
    const qint64 limit =
        limitChoice & 1 ? qint64(limitChoice >> 1) : FingerQuery::DefaultAnswerLimit;
    const bool colours = input.takeChoice() & 1;

    QByteArrayList arrivals;
    while (!input.isEmpty())
        arrivals << input.takePiece();
    const QByteArray whole = arrivals.join();

    Streamed cut;
    stream(arrivals, limit, colours, cut);
    Streamed onePiece;
    stream({whole}, limit, colours, onePiece);
    const QString text = cut.pane.text();
    FUZZ_CHECK(text == onePiece.pane.text(),
               describe(text) + " != " + describe(onePiece.pane.text()));
    FUZZ_CHECK(cut.styles.size() == onePiece.styles.size(), QString::number(cut.styles.size()));
    for (qsizetype i = 0; i < cut.styles.size(); ++i) {
        FUZZ_CHECK(cut.styles[i].start == onePiece.styles[i].start
                       && cut.styles[i].length == onePiece.styles[i].length
                       && cut.styles[i].style == onePiece.styles[i].style,
                   QString::number(i));
    }
    FUZZ_CHECK(cut.characters == onePiece.characters && cut.characters == text.size(),
               QString::number(cut.characters));
    FUZZ_CHECK(cut.bytes == onePiece.bytes, QString::number(cut.bytes));
    FUZZ_CHECK(cut.cut == onePiece.cut, describe(whole));
    checkPane(cut.pane, text);

    if (!colours) {
        const Expected expected = expectedAnswer(whole, limit);
        FUZZ_CHECK(text == expected.text, describe(text) + " != " + describe(expected.text));
        FUZZ_CHECK(cut.bytes == expected.bytes, QString::number(cut.bytes));
        FUZZ_CHECK(cut.cut == expected.cut, describe(whole));
    }
    return 0;
}
