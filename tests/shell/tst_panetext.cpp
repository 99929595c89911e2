/*
 * Checks that a PaneText fed piece by piece keeps the characters exactly and splits them into
 * lines as a text box would. Small cases come from a table of steps that applySteps plays into a
 * fresh pane, whose text, length, lines and longest line are then compared. Larger cases fill the
 * pane past PaneText::ChunkSize and compare it with a QString built alongside or with known
 * positions. A CR that ends one piece and an LF that starts the next must count as one line end,
 * which several cases test from different sides.
 */
#include "shell/panetext.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

// Each step is "L:" for append line or "R:" for received text, then its text.
static void applySteps(PaneText &pane, const QStringList &steps)
{
    // Two characters are cut off whatever they are, so a step written without its prefix would
    // lose the start of its text.
    for (const QString &step : steps) {
        if (step.startsWith(u"L:"))
            pane.appendLine(QStringView(step).mid(2));
        else
            pane.append(QStringView(step).mid(2));
    }
}

// Rebuilds the lines from their starts and lengths, so a wrong number shows up as wrong text. The
// length must leave the line end out, since the expected lines hold no CR or LF.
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
    // The pair stands first in the pattern, so CR LF matches as one end and not two. The split
    // keeps empty parts, so a text that closes with a line end yields an empty last line.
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
    void lineAtFindsTheLineOfEachPosition();
    void clearEmptiesEverything();
};

void TestPaneText::appends_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("longestColumns");

    // An empty pane still has one line, which is empty.
    QTest::newRow("empty") << QStringList() << QString() << QStringList{""} << 0;
    QTest::newRow("line-gets-crlf")
        << QStringList{"L:Local Address: 127.0.0.1"} << "Local Address: 127.0.0.1\r\n"
        << QStringList{"Local Address: 127.0.0.1", ""} << 24;
    QTest::newRow("empty-line") << QStringList{"L:a", "L:", "L:b"} << "a\r\n\r\nb\r\n"
                                << QStringList{"a", "", "b", ""} << 1;
    QTest::newRow("received-as-is") << QStringList{"R:abc", "R:def"} << "abcdef"
                                    << QStringList{"abcdef"} << 6;
    QTest::newRow("crlf-split-across-arrivals")
        << QStringList{"R:first\r", "R:\nsecond"} << "first\r\nsecond"
        << QStringList{"first", "second"} << 6;
    QTest::newRow("cr-arrival-alone")
        << QStringList{"R:a", "R:\r", "R:\n", "R:b"} << "a\r\nb" << QStringList{"a", "b"} << 1;
    QTest::newRow("lone-cr") << QStringList{"R:a\rb"} << "a\rb" << QStringList{"a", "b"} << 1;
    QTest::newRow("lone-lf") << QStringList{"R:a\nb"} << "a\nb" << QStringList{"a", "b"} << 1;
    QTest::newRow("lf-cr-is-two-ends") << QStringList{"R:a\n\rb"} << "a\n\rb"
                                       << QStringList{"a", "", "b"} << 1;
    // The second CR pairs with the LF that arrives later, while the first stays an end of its own,
    // leaving one empty line between a and b.
    QTest::newRow("cr-cr-lf-is-two-ends") << QStringList{"R:a\r", "R:\r", "R:\nb"} << "a\r\r\nb"
                                          << QStringList{"a", "", "b"} << 1;
    QTest::newRow("trailing-cr-shows-empty-line") << QStringList{"R:a\r"} << "a\r"
                                                  << QStringList{"a", ""} << 1;
    QTest::newRow("log-line-after-unended-answer")
        << QStringList{"R:partial", "L:Being fingered by host"}
        << "partialBeing fingered by host\r\n"
        << QStringList{"partialBeing fingered by host", ""} << 29;
    // In the first line ab takes two columns, the tab moves on to 8 and c makes 9. In the second,
    // two tabs reach 16 and x makes 17, the longest.
    QTest::newRow("tabs-advance-to-multiples-of-eight")
        << QStringList{"R:ab\tc\r\n\t\tx"} << "ab\tc\r\n\t\tx" << QStringList{"ab\tc", "\t\tx"}
        << 17;
    QTest::newRow("longest-line-not-last") << QStringList{"L:long line", "L:x"}
                                           << "long line\r\nx\r\n"
                                           << QStringList{"long line", "x", ""} << 9;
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
    // The fixed seed gives the same pieces on each run, so a failure can be repeated.
    QRandomGenerator random(1288);
    // CR and LF fill four of the nine places, so pairs, lone ends and cuts between the two come up
    // often.
    const QString alphabet = QStringLiteral("ab\r\n\r\n\t\u00e9\u4e2d");
    // Starting 100000 characters short of the boundary lets the random pieces run across it.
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
    // A piece has at most 8999 characters, so covering the 300000 takes at least 34 of them.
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
    // The CR is the chunk's last character, at ChunkSize - 1, and the LF sits at ChunkSize, so the
    // next line starts one further on.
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
    // The second range starts 6 before the first boundary. The third ends 1000 past the second
    // boundary, which the loop above has made sure exists. The last asks for far more than the 3
    // characters left and must be cut short, as mid does.
    for (qsizetype start : {qsizetype(0), boundary - 6, 2 * boundary - 69000, whole.size() - 3}) {
        QCOMPARE(pane.substring(start, 70000), whole.mid(start, 70000));
        QCOMPARE(pane.at(start), whole.at(start));
    }
    QCOMPARE(pane.substring(-5, 3), QString());
    QCOMPARE(pane.substring(whole.size(), 10), QString());
    QCOMPARE(pane.at(whole.size()), QChar());
}

void TestPaneText::lineAtFindsTheLineOfEachPosition()
{
    PaneText pane;
    pane.append(u"one\r\ntwo\rthree\n\r\nfour");
    const QString text = pane.text();
    // A line end belongs to the line it closes: positions 0 to 4 cover "one" with its CR and LF.
    // The extra last entry is for the position just after the text, which counts as part of the
    // last line.
    const QList<int> lineOf = {0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2,
                               3, 3, 4, 4, 4, 4, 4};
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
    QCOMPARE(displayLines(pane), (QStringList{"", "x"}));
}

QTEST_APPLESS_MAIN(TestPaneText)
#include "tst_panetext.moc"
