#include "pane/panetext.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

// Each step is "L:" for append line or "R:" for received text, then its text.
static void applySteps(PaneText &pane, const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step.startsWith(u"L:"))
            pane.appendLine(QStringView(step).mid(2));
        else
            pane.append(QStringView(step).mid(2));
    }
}

static QStringList displayLines(const PaneText &pane)
{
    QStringList lines;
    for (qsizetype i = 0; i < pane.lineCount(); ++i)
        lines << pane.substring(pane.lineStart(i), pane.lineLength(i));
    return lines;
}

// How a text box splits its text into lines, as the model must.
static QStringList expectedLines(const QString &text)
{
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    return text.split(lineEnd);
}

class TestPaneText : public QObject
{
    Q_OBJECT

private slots:
    void appends_data();
    void appends();
    void lineEndsSplitAtRandom();
    void crLfSplitAtChunkBoundary();
    void substringsAcrossChunks();
    void latin1TextTakesOneBytePerCharacter();
    void lineAtFindsTheLineOfEachPosition();
    void clearEmptiesEverything();

    void boundDropsOldestLinesBehindOneNotice();
    void boundKeepsWholeLinesAtRandomCuts();
    void boundHoldsForLineEndsAlone();
    void lineLongerThanTheBoundIsCut();
    void droppedLongestLineNoLongerCounts();
    void positionsFollowDroppedText();
    void dropIsForeseenBeforeAppending();

    void styleRunsFollowTheText_data();
    void styleRunsFollowTheText();
    void styleRunsGoWithDroppedLines();
    void styleRunsCountTowardsTheBound();
};

namespace {

// Room for this many chunks of Latin-1 text, or half as many of UTF-16, and an index of 1 Mi
// lines; the bound then drops whole chunks.
qint64 limitOfChunks(int chunks)
{
    return chunks * PaneText::ChunkSize + 8 * 1024 * 1024;
}

QString noticeFor(qint64 lines, qint64 limit)
{
    const qint64 mebibyte = 1024 * 1024;
    return QStringLiteral("[%1 earlier lines dropped to keep the pane within %2 MiB]")
        .arg(lines)
        .arg((limit + mebibyte / 2) / mebibyte);
}

// Whether the text held is the tail of everything appended, from a line start on.
bool heldFromALineStart(const QString &whole, const QString &held)
{
    if (!whole.endsWith(held))
        return false;
    const qsizetype start = whole.size() - held.size();
    if (start == 0)
        return true;
    const QChar before = whole.at(start - 1);
    return before == u'\n' || (before == u'\r' && (held.isEmpty() || held.at(0) != u'\n'));
}

} // namespace

void TestPaneText::appends_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("longestColumns");

    QTest::newRow("empty") << QStringList() << QString() << QStringList {""} << 0;
    QTest::newRow("line-gets-crlf")
        << QStringList {"L:Local Address: 127.0.0.1"} << "Local Address: 127.0.0.1\r\n"
        << QStringList {"Local Address: 127.0.0.1", ""} << 24;
    QTest::newRow("empty-line") << QStringList {"L:a", "L:", "L:b"} << "a\r\n\r\nb\r\n"
                                << QStringList {"a", "", "b", ""} << 1;
    QTest::newRow("received-as-is")
        << QStringList {"R:abc", "R:def"} << "abcdef" << QStringList {"abcdef"} << 6;
    QTest::newRow("crlf-split-across-arrivals")
        << QStringList {"R:first\r", "R:\nsecond"} << "first\r\nsecond"
        << QStringList {"first", "second"} << 6;
    QTest::newRow("cr-arrival-alone")
        << QStringList {"R:a", "R:\r", "R:\n", "R:b"} << "a\r\nb" << QStringList {"a", "b"} << 1;
    QTest::newRow("lone-cr") << QStringList {"R:a\rb"} << "a\rb" << QStringList {"a", "b"} << 1;
    QTest::newRow("lone-lf") << QStringList {"R:a\nb"} << "a\nb" << QStringList {"a", "b"} << 1;
    QTest::newRow("lf-cr-is-two-ends")
        << QStringList {"R:a\n\rb"} << "a\n\rb" << QStringList {"a", "", "b"} << 1;
    QTest::newRow("cr-cr-lf-is-two-ends")
        << QStringList {"R:a\r", "R:\r", "R:\nb"} << "a\r\r\nb" << QStringList {"a", "", "b"} << 1;
    QTest::newRow("trailing-cr-shows-empty-line")
        << QStringList {"R:a\r"} << "a\r" << QStringList {"a", ""} << 1;
    QTest::newRow("log-line-after-unended-answer")
        << QStringList {"R:partial", "L:Being fingered by host"}
        << "partialBeing fingered by host\r\n"
        << QStringList {"partialBeing fingered by host", ""} << 29;
    QTest::newRow("tabs-advance-to-multiples-of-eight")
        << QStringList {"R:ab\tc\r\n\t\tx"} << "ab\tc\r\n\t\tx" << QStringList {"ab\tc", "\t\tx"}
        << 17;
    QTest::newRow("longest-line-not-last")
        << QStringList {"L:long line", "L:x"} << "long line\r\nx\r\n"
        << QStringList {"long line", "x", ""} << 9;
}

void TestPaneText::appends()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QFETCH(int, longestColumns);

    PaneText pane;
    applySteps(pane, steps);
    QCOMPARE(pane.text(), text);
    QCOMPARE(pane.length(), text.size());
    QCOMPARE(pane.isEmpty(), text.isEmpty());
    QCOMPARE(displayLines(pane), lines);
    QCOMPARE(pane.longestLineColumns(), longestColumns);
}

// Arrivals cut at arbitrary places, across the storage's chunk boundaries as well, must give
// the same text and lines as the whole text given at once.
void TestPaneText::lineEndsSplitAtRandom()
{
    QRandomGenerator random(1288);
    const QString alphabet = QStringLiteral("ab\r\n\r\n\t\u00e9\u4e2d");
    QString whole(PaneText::ChunkSize - 100000, u'-');
    PaneText pane;
    pane.append(whole);
    qsizetype cuts = 0;
    while (whole.size() < PaneText::ChunkSize + 200000) {
        QString piece;
        const int length = random.bounded(1, 9000);
        for (int i = 0; i < length; ++i)
            piece += alphabet.at(random.bounded(alphabet.size()));
        whole += piece;
        pane.append(piece);
        ++cuts;
    }
    QVERIFY(cuts > 30);
    QCOMPARE(pane.text(), whole);
    QCOMPARE(displayLines(pane), expectedLines(whole));
}

void TestPaneText::crLfSplitAtChunkBoundary()
{
    PaneText pane;
    const QString first(PaneText::ChunkSize - 1, u'x');
    pane.append(first + u'\r');
    pane.append(u"\nnext");
    QCOMPARE(pane.lineCount(), 2);
    QCOMPARE(pane.lineLength(0), first.size());
    QCOMPARE(pane.lineStart(1), PaneText::ChunkSize + 1);
    QCOMPARE(pane.substring(PaneText::ChunkSize - 2, 4), QStringLiteral("x\r\nn"));
    QCOMPARE(pane.longestLineColumns(), first.size());
}

void TestPaneText::substringsAcrossChunks()
{
    PaneText pane;
    QString whole;
    for (int i = 0; whole.size() < 2 * PaneText::ChunkSize + 1000; ++i) {
        const QString line = QString::number(i);
        pane.appendLine(line);
        whole += line + QStringLiteral("\r\n");
    }
    const qsizetype boundary = PaneText::ChunkSize;
    for (qsizetype start : {qsizetype(0), boundary - 6, 2 * boundary - 69000, whole.size() - 3}) {
        QCOMPARE(pane.substring(start, 70000), whole.mid(start, 70000));
        QCOMPARE(pane.at(start), whole.at(start));
    }
    QCOMPARE(pane.substring(-5, 3), QString());
    QCOMPARE(pane.substring(whole.size(), 10), QString());
    QCOMPARE(pane.at(whole.size()), QChar());
}

// ASCII and Latin-1 take a byte per character; a chunk that takes a character past U+00FF is
// widened with what it holds, and its neighbours stay as they are. Read back by every means, the
// text is what was appended, whichever way each part was stored.
void TestPaneText::latin1TextTakesOneBytePerCharacter()
{
    PaneText pane;
    QString whole;
    const auto add = [&](const QString &text) {
        pane.append(text);
        whole += text;
    };
    for (int i = 0; whole.size() < 2 * PaneText::ChunkSize; ++i)
        add(QStringLiteral("%1 caf\u00e9 au lait").arg(i).leftJustified(78, u'.')
            + QStringLiteral("\r\n"));
    const qint64 asciiBytes = pane.memoryBytes();
    PaneText wide;
    wide.append(QString(whole).replace(u'\u00e9', u'\u4e2d'));
    // The same lines, so the same index: the difference is a byte for each character stored.
    QVERIFY2(wide.memoryBytes() - asciiBytes >= 2 * PaneText::ChunkSize,
             qPrintable(QStringLiteral("%1 %2").arg(asciiBytes).arg(wide.memoryBytes())));

    add(QStringLiteral("\u4e2d\u6587 in the third chunk\r\n"));
    pane.append(QLatin1StringView("and Latin-1 bytes after it: caf\xe9\r\n"));
    whole += QStringLiteral("and Latin-1 bytes after it: caf\u00e9\r\n");
    QVERIFY(pane.memoryBytes() >= asciiBytes + PaneText::ChunkSize);
    QVERIFY(pane.memoryBytes() < asciiBytes + 2 * PaneText::ChunkSize + 64 * 1024);
    pane.append(QLatin1StringView(QByteArray(PaneText::ChunkSize, 'z')));
    whole += QString(PaneText::ChunkSize, u'z');

    QCOMPARE(pane.text(), whole);
    QCOMPARE(displayLines(pane), expectedLines(whole));
    QString visited;
    pane.visitRange(7, pane.length(), [&visited](const QChar *data, qsizetype count) {
        visited.append(data, count);
        return true;
    });
    QCOMPARE(visited, whole.mid(7));
    for (const qsizetype position : {PaneText::ChunkSize - 1, 2 * PaneText::ChunkSize,
                                     whole.indexOf(u'\u4e2d'), whole.size() - 1})
        QCOMPARE(pane.at(position), whole.at(position));
}

void TestPaneText::lineAtFindsTheLineOfEachPosition()
{
    PaneText pane;
    pane.append(u"one\r\ntwo\rthree\n\r\nfour");
    const QString text = pane.text();
    const QList<int> lineOf = {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 3, 3, 4, 4, 4, 4, 4};
    QCOMPARE(lineOf.size(), text.size() + 1);
    for (int position = 0; position <= text.size(); ++position)
        QCOMPARE(pane.lineAt(position), lineOf.at(position));
}

void TestPaneText::clearEmptiesEverything()
{
    PaneText pane;
    pane.append(u"a long first line\r");
    pane.clear();
    QVERIFY(pane.isEmpty());
    QCOMPARE(pane.lineCount(), 1);
    QCOMPARE(pane.longestLineColumns(), 0);
    // A CR before the clearing must not join an LF after it.
    pane.append(u"\nx");
    QCOMPARE(displayLines(pane), (QStringList {"", "x"}));
}

// A journal that outgrows the bound loses its oldest lines whole, and one notice line at the top
// counts them, however many times lines are dropped.
void TestPaneText::boundDropsOldestLinesBehindOneNotice()
{
    PaneText pane;
    pane.setMemoryLimit(limitOfChunks(4));
    QCOMPARE(pane.memoryLimit(), limitOfChunks(4));
    int next = 0;
    qsizetype drops = 0;
    qint64 dropped = 0;
    while (next < 1000000) {
        pane.appendLine(QStringLiteral("Being fingered by 2001:db8::%1").arg(next++, 0, 16));
        QVERIFY2(pane.memoryBytes() <= pane.memoryLimit(), qPrintable(QString::number(next)));
        if (pane.droppedLines() != dropped) {
            QVERIFY(pane.droppedLines() > dropped);
            dropped = pane.droppedLines();
            ++drops;
        }
    }
    QVERIFY(drops >= 10);

    const QStringList lines = displayLines(pane);
    QCOMPARE(lines.first(), noticeFor(dropped, pane.memoryLimit()));
    QCOMPARE(pane.text().count(QStringLiteral("earlier lines dropped")), 1);
    // The lines kept are the newest ones, each whole and in order.
    QCOMPARE(lines.size(), 1 + (next - dropped) + 1);
    for (qsizetype i = 1; i < lines.size() - 1; ++i)
        QCOMPARE(lines.at(i),
                 QStringLiteral("Being fingered by 2001:db8::%1").arg(dropped + i - 1, 0, 16));
    QCOMPARE(lines.last(), QString());
    QCOMPARE(pane.text().size(), pane.length());

    pane.clear();
    QCOMPARE(pane.droppedLines(), 0);
    QCOMPARE(pane.text(), QString());
    QCOMPARE(pane.memoryBytes(), 0);
}

// Arrivals cut anywhere, CR LF split across arrivals and chunks included: whatever was dropped,
// the text kept is the end of what was appended, starting at a line start, and its lines are
// those a text box would show.
void TestPaneText::boundKeepsWholeLinesAtRandomCuts()
{
    QRandomGenerator random(79);
    const QString alphabet = QStringLiteral("abcdefghij\r\n\r\n\t\u00e9");
    PaneText pane;
    pane.setMemoryLimit(limitOfChunks(3));
    QString whole;
    while (whole.size() < 6 * PaneText::ChunkSize) {
        QString piece;
        const int length = random.bounded(1, 40000);
        for (int i = 0; i < length; ++i)
            piece += alphabet.at(random.bounded(alphabet.size()));
        whole += piece;
        pane.append(piece);
        QVERIFY(pane.memoryBytes() <= pane.memoryLimit());
    }
    QVERIFY(pane.droppedLines() > 0);
    const QString text = pane.text();
    const QString notice =
        noticeFor(pane.droppedLines(), pane.memoryLimit()) + QStringLiteral("\r\n");
    QVERIFY(text.startsWith(notice));
    const QString held = text.mid(notice.size());
    QVERIFY(heldFromALineStart(whole, held));
    const QString gone = whole.left(whole.size() - held.size());
    QCOMPARE(pane.droppedLines(), expectedLines(gone).size() - 1);
    QCOMPARE(displayLines(pane), QStringList {notice.chopped(2)} + expectedLines(held));
    for (qsizetype line = 0; line < pane.lineCount(); line += 997)
        QCOMPARE(pane.lineAt(pane.lineStart(line)), line);
}

// Text of line ends alone costs most in its index; the bound counts that too.
void TestPaneText::boundHoldsForLineEndsAlone()
{
    PaneText pane;
    pane.setMemoryLimit(qint64(40) * 1024 * 1024);
    const QString lineEnds(64 * 1024, u'\n');
    for (int i = 0; i < 128; ++i) {
        pane.append(lineEnds);
        QVERIFY(pane.memoryBytes() <= pane.memoryLimit());
    }
    QVERIFY(pane.droppedLines() > 0);
    const qsizetype held = pane.length() - pane.lineLength(0) - 2;
    QCOMPARE(pane.lineCount(), 1 + held + 1);
    QCOMPARE(pane.droppedLines() + held, 128 * lineEnds.size());

    // A lower bound drops at once what no longer fits.
    pane.setMemoryLimit(qint64(20) * 1024 * 1024);
    QVERIFY(pane.memoryBytes() <= pane.memoryLimit());
    QVERIFY(pane.text().startsWith(noticeFor(pane.droppedLines(), pane.memoryLimit())));
}

void TestPaneText::lineLongerThanTheBoundIsCut()
{
    PaneText pane;
    pane.setMemoryLimit(limitOfChunks(3));
    pane.append(u"first\r\n");
    const QString endless(PaneText::ChunkSize / 2, u'x');
    for (int i = 0; i < 20; ++i)
        pane.append(endless);
    QVERIFY(pane.memoryBytes() <= pane.memoryLimit());
    QCOMPARE(pane.droppedLines(), 2); // "first" and the start of the endless line
    QCOMPARE(pane.lineCount(), 2);
    QCOMPARE(pane.lineAt(pane.length()), 1);
    QCOMPARE(pane.lineLength(1), pane.length() - pane.lineStart(1));
    QVERIFY(pane.text().endsWith(endless));
    QCOMPARE(pane.at(pane.lineStart(1)), QChar(u'x'));

    // Once the endless line ends, the next drop starts the text at a whole line again.
    pane.append(u"\r\n");
    for (int i = 0; i < 8; ++i)
        pane.appendLine(endless);
    QCOMPARE(displayLines(pane).mid(1, 2), (QStringList {endless, endless}));
}

// The horizontal extent follows the lines kept: a wide line that is gone widens nothing.
void TestPaneText::droppedLongestLineNoLongerCounts()
{
    PaneText pane;
    pane.setMemoryLimit(limitOfChunks(3));
    pane.appendLine(QString(5000, u'w'));
    pane.append(u"ab\tc\r"); // the CR LF of this line is split across appends
    pane.append(u"\n");
    QCOMPARE(pane.longestLineColumns(), 5000);
    const QString line(40, u'-');
    while (pane.droppedLines() == 0)
        pane.appendLine(line);
    QCOMPARE(pane.longestLineColumns(), pane.lineLength(0)); // the notice is the widest now
    QVERIFY(pane.lineLength(0) > 40);
    pane.appendLine(QString(300, u'v'));
    QCOMPARE(pane.longestLineColumns(), 300);
}

// Whoever keeps a place in the text across an append finds it on the same text afterwards.
void TestPaneText::positionsFollowDroppedText()
{
    PaneText pane;
    pane.setMemoryLimit(qint64(12) * 1024 * 1024);
    for (int i = 0; pane.length() < 2 * PaneText::ChunkSize; ++i)
        pane.appendLine(QStringLiteral("line %1").arg(i));
    QCOMPARE(pane.droppedLines(), 0);
    const qsizetype early = pane.lineStart(5) + 2;
    const qsizetype lateLine = pane.lineCount() - 10;
    const qsizetype late = pane.lineStart(lateLine) + 3;
    const QString lateText = pane.substring(late, 12);
    const QString lateLineText = displayLines(pane).at(lateLine);

    const PaneText::Origin before = pane.origin();
    for (int i = 0; pane.droppedLines() == 0; ++i)
        pane.appendLine(QStringLiteral("more %1").arg(i));
    QVERIFY(pane.origin() != before);

    QCOMPARE(pane.substring(pane.mapPosition(before, late), 12), lateText);
    const qsizetype mappedLine = pane.mapLine(before, lateLine);
    QCOMPARE(displayLines(pane).at(mappedLine), lateLineText);
    // What stood on dropped text stands at the start of what is left, after the notice.
    QCOMPARE(pane.mapPosition(before, early), pane.lineStart(1));
    QCOMPARE(pane.mapLine(before, 5), 0);

    // A place in the notice stays there while the count grows.
    const PaneText::Origin withNotice = pane.origin();
    const qint64 dropped = pane.droppedLines();
    for (int i = 0; pane.droppedLines() == dropped; ++i)
        pane.appendLine(QStringLiteral("again %1").arg(i));
    QCOMPARE(pane.mapPosition(withNotice, 3), 3);
    QCOMPARE(pane.mapLine(withNotice, 0), 0);
}

// Whoever reads the pane by position is warned before an append that could drop: an append
// that was not foreseen never drops.
void TestPaneText::dropIsForeseenBeforeAppending()
{
    PaneText text;
    text.setMemoryLimit(limitOfChunks(3));
    QRandomGenerator random(7);
    int foreseen = 0;
    for (int i = 0; i < 4000; ++i) {
        // Pieces from a few characters to more than a chunk, some all line ends.
        const qsizetype size = random.bounded(1, i % 50 == 0 ? 3 * int(PaneText::ChunkSize) : 4000);
        const QString piece(size, i % 7 == 0 ? u'\n' : u'x');
        const bool mayDrop = text.mayDropOnAppending(piece.size());
        const PaneText::Origin before = text.origin();
        text.append(piece);
        if (text.origin() != before)
            QVERIFY2(mayDrop, qPrintable(QStringLiteral("append %1 of %2").arg(i).arg(size)));
        foreseen += mayDrop;
    }
    QVERIFY(text.droppedLines() > 0);
    QVERIFY(foreseen < 4000); // it does not cry wolf on every append
}

namespace {

TextStyle foreground(quint32 colour)
{
    TextStyle style;
    style.foreground = colour;
    return style;
}

// The stretches of one style in a range, as "start+length:colour" ("-" for plain).
QString stylesIn(const PaneText &pane, qsizetype start, qsizetype count)
{
    QStringList parts;
    pane.visitStyles(start, count, [&](qsizetype at, qsizetype length, const TextStyle &style) {
        parts << QStringLiteral("%1+%2:%3")
                     .arg(at)
                     .arg(length)
                     .arg(style.foreground == TextStyle::NoColour
                              ? QStringLiteral("-")
                              : QString::number(style.foreground, 16));
    });
    return parts.join(u' ');
}

} // namespace

void TestPaneText::styleRunsFollowTheText_data()
{
    QTest::addColumn<QStringList>("steps"); // "S:<colour in hex, or ->" sets the style
    QTest::addColumn<QString>("styles");
    QTest::addColumn<bool>("hasStyles");

    QTest::newRow("plain") << QStringList {"R:abc"} << "0+3:-" << false;
    QTest::newRow("coloured-then-plain")
        << QStringList {"R:ab", "S:ff", "R:cd", "S:-", "L:e"} << "0+2:- 2+2:ff 4+3:-" << true;
    QTest::newRow("style-without-text-leaves-nothing")
        << QStringList {"S:ff", "S:-", "R:abc"} << "0+3:-" << false;
    QTest::newRow("last-style-before-text-wins")
        << QStringList {"S:ff", "S:ee", "R:abc"} << "0+3:ee" << true;
    QTest::newRow("same-style-again-is-one-run")
        << QStringList {"S:ff", "R:ab", "S:ff", "R:cd"} << "0+4:ff" << true;
    QTest::newRow("across-line-ends")
        << QStringList {"S:ff", "R:a\r\nb", "S:-", "R:c"} << "0+4:ff 4+1:-" << true;
}

void TestPaneText::styleRunsFollowTheText()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, styles);
    QFETCH(bool, hasStyles);
    PaneText pane;
    for (const QString &step : steps) {
        if (step.startsWith(u"S:")) {
            const QString colour = step.mid(2);
            pane.setStyle(colour == u"-" ? TextStyle() : foreground(colour.toUInt(nullptr, 16)));
        } else {
            QString text = step;
            applySteps(pane, {text.replace(QStringLiteral("\\r"), QStringLiteral("\r"))
                                  .replace(QStringLiteral("\\n"), QStringLiteral("\n"))});
        }
    }
    QCOMPARE(stylesIn(pane, 0, pane.length()), styles);
    QCOMPARE(pane.hasStyles(), hasStyles);
    // Each stretch is what styleAt() finds at each of its positions.
    pane.visitStyles(0, pane.length(), [&](qsizetype at, qsizetype length, const TextStyle &style) {
        for (qsizetype i = at; i < at + length; ++i) {
            const PaneText::StyledRange range = pane.styleAt(i);
            QCOMPARE(range.start, at);
            QCOMPARE(range.length, length);
            QVERIFY(range.style == style);
        }
    });
}

// Lines dropped to keep the bound take their colours with them: the notice is plain, every line
// kept has the colour it came in, and the runs of dropped lines are given back.
void TestPaneText::styleRunsGoWithDroppedLines()
{
    PaneText pane;
    pane.setMemoryLimit(limitOfChunks(3));
    int next = 0;
    while (pane.droppedLines() < 200000) {
        pane.setStyle(next % 2 ? TextStyle() : foreground(quint32(next % 1000)));
        pane.appendLine(QStringLiteral("line %1").arg(next++));
        QVERIFY(pane.memoryBytes() <= pane.memoryLimit());
    }
    pane.setStyle(TextStyle());
    QCOMPARE(pane.styleAt(0).style, TextStyle());
    QCOMPARE(pane.styleAt(0).length, pane.lineStart(1));
    for (qsizetype line = 1; line + 1 < pane.lineCount(); line += 997) {
        const qint64 number = pane.droppedLines() + line - 1;
        QCOMPARE(pane.substring(pane.lineStart(line), pane.lineLength(line)),
                 QStringLiteral("line %1").arg(number));
        const TextStyle expected = number % 2 ? TextStyle() : foreground(quint32(number % 1000));
        QVERIFY2(pane.styleAt(pane.lineStart(line)).style == expected,
                 qPrintable(QString::number(number)));
    }
    // One run per coloured line kept, one per plain line after one: no run of a dropped line.
    PaneText plain;
    plain.setMemoryLimit(pane.memoryLimit());
    plain.append(pane.substring(pane.lineStart(1), pane.length()));
    const qint64 keptLines = pane.lineCount() - 2;
    QVERIFY(pane.memoryBytes() - plain.memoryBytes() <= (keptLines + 2) * 24);
    pane.clear();
    QVERIFY(!pane.hasStyles());
    QCOMPARE(pane.memoryBytes(), 0);
}

// A style for every character: the runs take more than the text, and the bound still holds
// wherever it leaves room for the chunk being written and its runs.
void TestPaneText::styleRunsCountTowardsTheBound()
{
    PaneText pane;
    pane.setMemoryLimit(limitOfChunks(3) + PaneText::ChunkSize * 24);
    for (int i = 0; i < 8 * int(PaneText::ChunkSize); ++i) {
        pane.setStyle(foreground(quint32(i % 2)));
        pane.append(QLatin1StringView(i % 80 == 79 ? "\n" : "x"));
    }
    QVERIFY(pane.droppedLines() > 0);
    QVERIFY(pane.memoryBytes() <= pane.memoryLimit());
    QVERIFY(!pane.mayDropOnAppending(1)
            || pane.mayDropOnAppending(1, 1)); // runs only add to what an append may take
    QVERIFY(pane.mayDropOnAppending(0, pane.memoryLimit() / 8));
}

QTEST_APPLESS_MAIN(TestPaneText)
#include "tst_panetext.moc"
