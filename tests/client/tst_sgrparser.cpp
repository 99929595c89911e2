/*
 * Feeds byte arrivals through the parser that takes colour sequences out of an answer, then
 * through the stream that decodes the rest for display, and compares text, style changes and byte
 * counts with tables. The helpers write a style or a list of changes as short text, so that a
 * failed comparison can be read. parse() joins what the arrivals gave into one result, whatever
 * the cuts between them. The table of sequences serves twice: once with the bytes whole, once with
 * them cut. The last tests cover the palette, the decoded stream and its bound.
 */
#include "client/answerstream.h"
#include "client/sgrparser.h"

#include <QTest>

namespace {

// A style as the tables write it: "fg/bg", each 0xRRGGBB in hex or "-" for the pane's own,
// and "/b" when bold.
QString describe(const TextStyle &style)
{
    // NoColour is tested first, since it would otherwise print as a number. Six digits filled with
    // zeros keep 0x00CD00 as "00CD00".
    const auto colour = [](quint32 value) {
        return value == TextStyle::NoColour
                   ? QStringLiteral("-")
                   : QStringLiteral("%1").arg(value, 6, 16, QLatin1Char('0')).toUpper();
    };
    return colour(style.foreground) + u'/' + colour(style.background)
           + (style.bold ? QStringLiteral("/b") : QString());
}

// The changes as the tables write them: "offset:style" with a blank between.
QString describe(const StyleChanges &changes)
{
    QStringList parts;
    for (const StyleChange &change : changes)
        parts << QString::number(change.offset) + u':' + describe(change.style);
    return parts.join(u' ');
}

// What a run of arrivals gave in sum. Each input byte ends up either in text or counted in
// consumed: 13 bytes of "\x1b[31mred\x1b[0m!" give 4 of text and 9 consumed.
struct Parsed
{
    QByteArray text;
    StyleChanges changes;
    qsizetype consumed = 0;
    qsizetype mostHeld = 0; // bytes held back after an arrival, at most
};

// The arrivals through one parser, what is held at the end given up as text, the offsets of
// the changes counted through all the text.
Parsed parse(const QByteArrayList &arrivals)
{
    SgrParser parser;
    Parsed parsed;
    // Lives outside the loop, so that the style standing at the end of one arrival is still known
    // when the next one brings a change.
    TextStyle before;
    for (const QByteArray &arrival : arrivals) {
        const SgrParser::Output out = parser.take(arrival);
        parsed.mostHeld = qMax(parsed.mostHeld, parser.heldBytes().size());
        for (const StyleChange &change : out.changes) {
            // A change's offset counts from the start of its own arrival's text, so the length
            // gathered so far is added. This must come before the text is appended: after "ab", a
            // change at 0 in the next arrival belongs at 2.
            addStyleChange(parsed.changes, before, parsed.text.size() + change.offset,
                           change.style);
        }
        parsed.text += out.text;
        parsed.consumed += out.consumed;
    }
    // Bytes still held are an unfinished sequence. They count as text and not as consumed, so
    // "x\x1b[31" comes back whole.
    parsed.text += parser.flush();
    return parsed;
}

// Gives exactly length bytes, which must be at least 4: two for ESC [, length - 4 zeros, the "1"
// and last. A length of 6 with 'm' gives ESC [ 0 0 1 m. With a digit as last, the sequence has no
// end.
QByteArray longSequence(qsizetype length, char last)
{
    // ESC [ then "0" parameters and "1" at the end: bold, once taken.
    return "\x1b[" + QByteArray(length - 4, '0') + '1' + last;
}

} // namespace

// Qt Test finds a table by its slot's name with "_data" added, so the two are renamed together.
class TestSgrParser : public QObject
{
    Q_OBJECT

private slots:
    void takesSequencesOut_data();
    void takesSequencesOut();
    void cutAnywhereParsesAlike_data();
    void cutAnywhereParsesAlike();
    void palette_data();
    void palette();
    void streamShowsColouredText_data();
    void streamShowsColouredText();
    void boundCountsTheSequences();
};

// clang-format off
void TestSgrParser::takesSequencesOut_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("changes");
    // The bytes taken out as sequences, including those that change no style.
    QTest::addColumn<int>("consumed");

    // Every supported form.
    QTest::newRow("plain") << QByteArray("abc") << QByteArray("abc") << "" << 0;
    // Offsets count the text left over, not the bytes received: the reset comes after "red", so at
    // 3. Consumed is 5 + 4 = 9.
    QTest::newRow("red-then-reset") << QByteArray("\x1b[31mred\x1b[0m!") << QByteArray("red!")
                                    << "0:CD0000/- 3:-/-" << 9;
    QTest::newRow("empty-is-reset") << QByteArray("\x1b[31mx\x1b[my") << QByteArray("xy")
                                    << "0:CD0000/- 1:-/-" << 8;
    // A change after the last character is kept too, at an offset equal to the text's length,
    // because later text would start in it.
    QTest::newRow("bold") << QByteArray("\x1b[1mB\x1b[0m") << QByteArray("B") << "0:-/-/b 1:-/-" << 8;
    QTest::newRow("eight-colours") << QByteArray("\x1b[37;44mx") << QByteArray("x")
                                   << "0:E5E5E5/0000EE" << 8;
    QTest::newRow("sixteen-colours") << QByteArray("\x1b[91;102mx\x1b[97;107my") << QByteArray("xy")
                                     << "0:FF0000/00FF00 1:FFFFFF/FFFFFF" << 18;
    // A change carries the full style: the second sequence sets only the background, yet its entry
    // repeats the red foreground.
    QTest::newRow("palette-256") << QByteArray("\x1b[38;5;196mx\x1b[48;5;21my") << QByteArray("xy")
                                 << "0:FF0000/- 1:FF0000/0000FF" << 21;
    QTest::newRow("true-colour") << QByteArray("\x1b[38;2;1;2;3;48;2;250;251;252mx") << QByteArray("x")
                                 << "0:010203/FAFBFC" << 30;
    QTest::newRow("default-fg-then-bg") << QByteArray("\x1b[31;41mx\x1b[39my\x1b[49mz")
                                        << QByteArray("xyz") << "0:CD0000/CD0000 1:-/CD0000 2:-/-" << 18;
    // Parameters apply from left to right: the 0 drops both bold and red, and only the 32 after it
    // is left.
    QTest::newRow("reset-inside-a-sequence") << QByteArray("\x1b[1;31;0;32mx") << QByteArray("x")
                                             << "0:00CD00/-" << 12;
    // Well-formed, with what it cannot set ignored.
    QTest::newRow("unsupported-ignored") << QByteArray("\x1b[4;31;5mx") << QByteArray("x")
                                         << "0:CD0000/-" << 9;
    QTest::newRow("sub-parameters-ignored") << QByteArray("\x1b[38:2:1:2:3mx") << QByteArray("x") << "" << 13;
    QTest::newRow("palette-index-too-large") << QByteArray("\x1b[38;5;256mx") << QByteArray("x") << "" << 11;
    // The bad colour is skipped with all its parameters. Were they read one by one after the 38,
    // the 1 would set bold; only the 31 that follows counts.
    QTest::newRow("true-colour-out-of-range") << QByteArray("\x1b[38;2;1;2;300;31mx") << QByteArray("x")
                                              << "0:CD0000/-" << 18;
    QTest::newRow("extended-cut-short") << QByteArray("\x1b[48;5mx") << QByteArray("x") << "" << 7;
    // Twenty digits pass what 64 bits hold; the number must not wrap round into a valid code.
    QTest::newRow("huge-number") << QByteArray("\x1b[99999999999999999999mx") << QByteArray("x") << "" << 23;
    // The style is plain again before any text comes, so no change is left to report, though 5 + 5
    // + 4 bytes were consumed.
    QTest::newRow("line-of-nothing-but-escapes") << QByteArray("\x1b[31m\x1b[42m\x1b[0m\r\n")
                                                 << QByteArray("\r\n") << "" << 14;
    // Everything else stays in the bytes, for caret notation.
    QTest::newRow("other-csi") << QByteArray("\x1b[2Jx") << QByteArray("\x1b[2Jx") << "" << 0;
    QTest::newRow("private-marker") << QByteArray("\x1b[?25hx") << QByteArray("\x1b[?25hx") << "" << 0;
    QTest::newRow("intermediate-byte") << QByteArray("\x1b[31 mx") << QByteArray("\x1b[31 mx") << "" << 0;
    QTest::newRow("not-csi") << QByteArray("\x1b(B\x1b]0;t\x07") << QByteArray("\x1b(B\x1b]0;t\x07") << "" << 0;
    QTest::newRow("control-inside") << QByteArray("\x1b[3\n1mx") << QByteArray("\x1b[3\n1mx") << "" << 0;
    // The byte 0x9B also occurs inside UTF-8 characters. The literal is split because a hex escape
    // would otherwise take in the digits "31".
    QTest::newRow("c1-csi-is-not-taken") << QByteArray("\x9b" "31mx") << QByteArray("\x9b" "31mx") << "" << 0;
    QTest::newRow("visible-caret-text") << QByteArray("^[[31mx") << QByteArray("^[[31mx") << "" << 0;
    // The first ESC begins nothing and stays as text, which puts the change at 1.
    QTest::newRow("escape-before-sequence") << QByteArray("\x1b\x1b[31mx") << QByteArray("\x1bx")
                                            << "1:CD0000/-" << 5;
    QTest::newRow("unfinished-at-the-end") << QByteArray("x\x1b[31") << QByteArray("x\x1b[31") << "" << 0;
    QTest::newRow("escape-at-the-end") << QByteArray("x\x1b") << QByteArray("x\x1b") << "" << 0;
    // The limit itself is still taken; one byte more, in the next row, leaves the whole sequence
    // in the text.
    QTest::newRow("longest-taken") << longSequence(SgrParser::LongestSequence, 'm') + "x"
                                   << QByteArray("x") << "0:-/-/b" << int(SgrParser::LongestSequence);
    QTest::newRow("too-long-given-up") << longSequence(SgrParser::LongestSequence + 1, 'm') + "x"
                                       << longSequence(SgrParser::LongestSequence + 1, 'm') + "x" << "" << 0;
    QTest::newRow("too-long-unfinished") << longSequence(SgrParser::LongestSequence + 1, '1')
                                         << longSequence(SgrParser::LongestSequence + 1, '1') << "" << 0;
    // The most parameters that fit, all empty: each a reset.
    QTest::newRow("longest-all-empty-parameters")
        << "\x1b[31m\x1b[" + QByteArray(SgrParser::LongestSequence - 3, ';') + "mx" << QByteArray("x")
        << "" << int(SgrParser::LongestSequence) + 5;
    const QByteArray manyParameters = "\x1b[" + QByteArray("1;").repeated(100000) + "31mx";
    QTest::newRow("100000-parameters") << manyParameters << manyParameters << "" << 0;
}
// clang-format on

void TestSgrParser::takesSequencesOut()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, text);
    QFETCH(QString, changes);
    QFETCH(int, consumed);
    const Parsed parsed = parse({bytes});
    QCOMPARE(parsed.text, text);
    QCOMPARE(describe(parsed.changes), changes);
    QCOMPARE(parsed.consumed, consumed);
}

void TestSgrParser::cutAnywhereParsesAlike_data()
{
    // A row added to that table is thereby also tried at the cuts below.
    takesSequencesOut_data();
}

// A sequence cut across arrivals is held back and taken whole once the rest comes: any cut, and
// byte by byte, gives what the bytes give in one arrival.
void TestSgrParser::cutAnywhereParsesAlike()
{
    QFETCH(QByteArray, bytes);
    const Parsed whole = parse({bytes});
    QByteArrayList single;
    for (const char byte : std::as_const(bytes))
        single << QByteArray(1, byte);
    const Parsed byByte = parse(single);
    QCOMPARE(byByte.text, whole.text);
    QCOMPARE(describe(byByte.changes), describe(whole.changes));
    QCOMPARE(byByte.consumed, whole.consumed);
    // With one byte per arrival the most is held: all of the longest sequence but its final byte,
    // which is one less than the limit.
    QVERIFY(byByte.mostHeld < SgrParser::LongestSequence);
    if (bytes.size() > 1000)
        return; // every cut of 200,000 bytes is too many for a unit test; the fuzzer cuts those
    // Runs from 1 to size - 1, so neither part is empty.
    for (qsizetype cut = 1; cut < bytes.size(); ++cut) {
        const Parsed two = parse({bytes.left(cut), bytes.mid(cut)});
        QCOMPARE(two.text, whole.text);
        QCOMPARE(describe(two.changes), describe(whole.changes));
        QCOMPARE(two.consumed, whole.consumed);
    }
}

void TestSgrParser::palette_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<uint>("colour");

    QTest::newRow("black") << 0 << 0x000000u;
    QTest::newRow("bright-blue") << 12 << 0x5C5CFFu;
    QTest::newRow("cube-first") << 16 << 0x000000u;
    QTest::newRow("cube-step") << 17 << 0x00005Fu;
    // The cube's index is 16 + 36 * red + 6 * green + blue, each from 0 to 5. Steps 2, 3 and 4 are
    // 0x87, 0xAF and 0xD7, here at index 110.
    QTest::newRow("cube-mixed") << 16 + 36 * 2 + 6 * 3 + 4 << 0x87AFD7u;
    QTest::newRow("cube-last") << 231 << 0xFFFFFFu;
    QTest::newRow("grey-first") << 232 << 0x080808u;
    // The greys rise by 10 from 8: 8 + 10 * 23 = 238, or 0xEE.
    QTest::newRow("grey-last") << 255 << 0xEEEEEEu;
}

void TestSgrParser::palette()
{
    QFETCH(int, index);
    QFETCH(uint, colour);
    QCOMPARE(paletteColour(index), colour);
}

// clang-format off
void TestSgrParser::streamShowsColouredText_data()
{
    QTest::addColumn<bool>("colours");
    QTest::addColumn<QByteArrayList>("arrivals");
    // One entry for each arrival, and one more if finish() still gives text. The offsets in
    // changes start again at 0 in each entry, so a style that goes on is named again there.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("changes");

    QTest::newRow("off-is-caret-notation") << false << QByteArrayList{"\x1b[31mred"}
        << QStringList{"^[[31mred"} << QStringList{""};
    // Offsets count decoded characters: the two bytes of "ü" are one, so the reset stands at 3,
    // not 4.
    QTest::newRow("decoded-between-changes") << true << QByteArrayList{"\x1b[31mgr\xc3\xbc\x1b[0m\x07!"}
        << QStringList{QString::fromUtf8("gr\u00fc^G!")} << QStringList{"0:CD0000/- 3:-/-"};
    // Caret notation counts as shown: "^[[2J" is five characters made of four bytes. The last ESC
    // is held until finish().
    QTest::newRow("other-escapes-as-before") << true << QByteArrayList{"\x1b[2J\x1b[32mx\x1b"}
        << QStringList{"^[[2Jx", "^["} << QStringList{"5:00CD00/-", "0:00CD00/-"};
    // The line end at the end of an arrival waits for the next, in the style it came in.
    QTest::newRow("style-goes-on-into-next-arrival") << true << QByteArrayList{"\x1b[31mab", "cd\r\n", "\x1b[mx"}
        << QStringList{"ab", "cd", "\r\nx"} << QStringList{"0:CD0000/-", "0:CD0000/-", "0:CD0000/- 2:-/-"};
    QTest::newRow("sequence-cut-across-arrivals") << true << QByteArrayList{"a\x1b[3", "4mb"}
        << QStringList{"a", "b"} << QStringList{"", "0:0000EE/-"};
    QTest::newRow("line-end-rule-keeps-the-style") << true << QByteArrayList{"\x1b[32mx\n"}
        << QStringList{"x", "\r\n"} << QStringList{"0:00CD00/-", "0:00CD00/-"};
    QTest::newRow("cr-takes-the-style-of-its-lf") << true << QByteArrayList{"\x1b[32mx\x1b[1m\n"}
        << QStringList{"x", "\r\n"} << QStringList{"0:00CD00/-", "0:00CD00/-/b"};
    // The sequence splits the two bytes of "é"; the decoder must keep the first across it, and the
    // character takes the new colour.
    QTest::newRow("utf8-around-a-sequence") << true << QByteArrayList{"\xc3\x1b[31m\xa9"}
        << QStringList{QString::fromUtf8("\u00e9")} << QStringList{"0:CD0000/-"};
    QTest::newRow("unfinished-shows-at-the-end") << true << QByteArrayList{"\x1b[1mb\x1b[3"}
        << QStringList{"b", "^[[3"} << QStringList{"0:-/-/b", "0:-/-/b"};
}
// clang-format on

// The stream decodes what the parser leaves, in the style that stands where it comes; what is
// still held at the end of the answer shows as caret notation, in the style it came in.
void TestSgrParser::streamShowsColouredText()
{
    QFETCH(bool, colours);
    QFETCH(QByteArrayList, arrivals);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, changes);
    // The bound of 1000 is far above these rows, so none of them is cut.
    AnswerStream stream(1000,
                        colours ? AnswerStream::Colours::Shown : AnswerStream::Colours::AsText);
    QStringList texts;
    QStringList styles;
    for (const QByteArray &arrival : arrivals) {
        const ArrivedText text = stream.take(arrival);
        texts << text.toString();
        styles << describe(text.styleChanges());
    }
    const ArrivedText rest = stream.finish();
    if (!rest.isEmpty()) {
        texts << rest.toString();
        styles << describe(rest.styleChanges());
    }
    QCOMPARE(texts, shown);
    QCOMPARE(styles, changes);
}

// A stream of nothing but colour changes shows nothing, yet it ends at the bound like any other.
void TestSgrParser::boundCountsTheSequences()
{
    AnswerStream stream(1000, AnswerStream::Colours::Shown);
    qint64 arrivals = 0;
    // The count of arrivals ends the loop if the stream never reports a cut, so the test fails
    // instead of hanging.
    while (!stream.isCut() && arrivals < 1000) {
        // Each repeat is 5 + 5 + 1 = 11 bytes, so an arrival has 550 and the second one passes the
        // bound.
        stream.take(QByteArray("\x1b[31m\x1b[32mx").repeated(50));
        ++arrivals;
    }
    QVERIFY(stream.isCut());
    QVERIFY(stream.characters() + stream.sequenceBytes() <= 1000);
    // The stream may stop short of the bound by less than one repeat: the sum must be 990 or more.
    QVERIFY(stream.characters() + stream.sequenceBytes() > 1000 - 11);
    // Holds because the text is plain "x", one character for each byte.
    QCOMPARE(stream.bytesTaken(), stream.characters() + stream.sequenceBytes());
}

// Runs without a GUI application. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestSgrParser)
#include "tst_sgrparser.moc"
