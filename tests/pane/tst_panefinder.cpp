#include "pane/panefinder.h"
#include "pane/panetext.h"

#include <QElapsedTimer>
#include <QTest>

class TestPaneFinder : public QObject
{
    Q_OBJECT

private slots:
    void finds_data();
    void finds();
    void matchesAcrossStorageBorders_data();
    void matchesAcrossStorageBorders();
    void followsDroppedLines();
    void countsInSlices();
    void matchesInARange();
};

void TestPaneFinder::finds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("backward");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("wrapped");

    const QString text = QStringLiteral("Login: bob\r\nPlan: LOGIN at 9\r\nlogin\r\n");
    // Positions: "Login" 0, "LOGIN" 18, "login" 30.
    QTest::newRow("first, any case") << text << "login" << false << false << 0 << 0 << false;
    QTest::newRow("next after a match") << text << "login" << false << false << 5 << 18 << false;
    QTest::newRow("match case") << text << "login" << true << false << 0 << 30 << false;
    QTest::newRow("wraps to the start") << text << "login" << false << false << 32 << 0 << true;
    QTest::newRow("previous") << text << "login" << false << true << 30 << 18 << false;
    QTest::newRow("previous wraps to the end")
        << text << "login" << false << true << 3 << 30 << true;
    QTest::newRow("match case, previous, wraps")
        << text << "LOGIN" << true << true << 18 << 18 << true;
    QTest::newRow("none") << text << "logout" << false << false << 0 << -1 << false;
    QTest::newRow("no overlap") << QStringLiteral("aaaa") << "aa" << false << false << 2 << 2
                                << false;
    // Characters that fold to the first one of the needle, few (compared sixteen bytes at a time)
    // and many (one at a time).
    QTest::newRow("Kelvin sign") << QString(40, u'.') + QStringLiteral("5 \u212Aelvin") << "kelvin"
                                 << false << false << 0 << 42 << false;
    QTest::newRow("iota, many folds") << QString(40, u'.') + QStringLiteral("x \u1FBEΑ") << "ια"
                                      << false << false << 0 << 42 << false;
    QTest::newRow("non-Latin-1 folding")
        << QStringLiteral("x ΣΊΣΥΦΟΣ y") << "σίσυφοσ" << false << false << 0 << 2 << false;
}

void TestPaneFinder::finds()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(bool, backward);
    QFETCH(int, from);
    QFETCH(int, start);
    QFETCH(bool, wrapped);
    PaneText pane;
    pane.append(text);
    PaneFinder finder(pane);
    finder.setNeedle(needle, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    const PaneFinder::Match match = backward ? finder.findBackward(from) : finder.findForward(from);
    QCOMPARE(match.start, qsizetype(start));
    if (match.isValid()) {
        QCOMPARE(match.wrapped, wrapped);
        QCOMPARE(pane.substring(match.start, match.length).toCaseFolded(), needle.toCaseFolded());
    }
}

// A match that begins in a Latin-1 chunk and ends in a UTF-16 one, or the other way round, or
// spans the blocks the finder reads, is found all the same.
void TestPaneFinder::matchesAcrossStorageBorders_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<qsizetype>("border");

    const qsizetype chunk = PaneText::ChunkSize;
    QTest::newRow("Latin-1 into UTF-16")
        << QStringLiteral("nee") << QStringLiteral("dle Ω") << chunk;
    QTest::newRow("UTF-16 into Latin-1")
        << QStringLiteral("Ω nee") << QStringLiteral("dle") << chunk;
    QTest::newRow("within a Latin-1 chunk")
        << QStringLiteral("nee") << QStringLiteral("dle") << qsizetype(256 * 1024);
}

void TestPaneFinder::matchesAcrossStorageBorders()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(qsizetype, border);
    PaneText pane;
    pane.append(QString(border - before.size(), u'x'));
    pane.append(before);
    pane.append(after);
    pane.append(QString(1000, u'y'));
    PaneFinder finder(pane);
    finder.setNeedle(QStringLiteral("NEEDLE"), Qt::CaseInsensitive);
    const qsizetype expected = border - 3;
    QCOMPARE(finder.findForward(0).start, expected);
    QCOMPARE(finder.findBackward(pane.length()).start, expected);
    QCOMPARE(finder.matchesIn(expected - 10, expected + 1), std::vector<qsizetype> {expected});
    finder.restartCount(expected);
    QVERIFY(finder.countSome(pane.length()));
    QCOMPARE(finder.counted(), 1);
    QCOMPARE(finder.ordinal(), 1);
}

// Text dropped from the front takes its matches with it; the finder reads the text as it is now.
void TestPaneFinder::followsDroppedLines()
{
    PaneText pane;
    pane.setMemoryLimit(2 * PaneText::ChunkSize + 2 * 1024 * 1024);
    PaneFinder finder(pane);
    finder.setNeedle(QStringLiteral("mark"), Qt::CaseSensitive);
    const QString line = QString(70, u'.') + QStringLiteral(" mark");
    qsizetype lines = 0;
    while (pane.length() < PaneText::ChunkSize + 1000) {
        pane.appendLine(line);
        ++lines;
    }
    const PaneFinder::Match last = finder.findBackward(pane.length());
    finder.restartCount(last.start);
    QVERIFY(finder.countSome(pane.length()));
    QCOMPARE(finder.counted(), lines);
    QCOMPARE(finder.ordinal(), lines);

    // Counting a slice at a time while lines arrive and the oldest go.
    finder.restartCount(-1);
    QVERIFY(!finder.countSome(1000));
    while (pane.droppedLines() == 0)
        pane.appendLine(line);
    while (!finder.countSome(100000)) {}
    QCOMPARE(finder.counted(), pane.lineCount() - 2); // the notice and the empty last line
    // The notice line itself can be found.
    finder.setNeedle(QStringLiteral("dropped"), Qt::CaseSensitive);
    QCOMPARE(finder.findForward(100).start, pane.text().indexOf(u"dropped"));
    QVERIFY(finder.findForward(100).wrapped);
}

void TestPaneFinder::countsInSlices()
{
    PaneText pane;
    for (int i = 0; i < 3000; ++i)
        pane.appendLine(QStringLiteral("line %1 has the word Hit in it").arg(i));
    PaneFinder finder(pane);
    finder.setNeedle(QStringLiteral("hit"), Qt::CaseInsensitive);
    const PaneFinder::Match third =
        finder.findForward(finder.findForward(finder.findForward(0).start + 3).start + 3);
    finder.restartCount(third.start);
    int slices = 1;
    while (!finder.countSome(1000))
        ++slices;
    QVERIFY(slices > 50);
    QCOMPARE(finder.counted(), 3000);
    QCOMPARE(finder.ordinal(), 3);
    finder.setNeedle(QStringLiteral("hit"), Qt::CaseSensitive);
    finder.restartCount(-1);
    QVERIFY(finder.countSome(pane.length()));
    QCOMPARE(finder.counted(), 0);

    // A match found backwards that overlaps those counted forwards takes the place of the one
    // it overlaps: "aaaaa" holds "aa" at 0 and 2 going forwards, at 3 going backwards.
    PaneText overlapping;
    overlapping.append(u"aaaaa");
    PaneFinder pairs(overlapping);
    pairs.setNeedle(QStringLiteral("aa"), Qt::CaseSensitive);
    const PaneFinder::Match last = pairs.findBackward(5);
    QCOMPARE(last.start, 3);
    pairs.restartCount(last.start);
    QVERIFY(pairs.countSome(100));
    QCOMPARE(pairs.counted(), 2);
    QCOMPARE(pairs.ordinal(), 2);
    pairs.restartCount(1);
    QVERIFY(pairs.countSome(100));
    QCOMPARE(pairs.ordinal(), 1);
}

void TestPaneFinder::matchesInARange()
{
    PaneText pane;
    pane.append(u"ab ab ab ab");
    PaneFinder finder(pane);
    finder.setNeedle(QStringLiteral("ab"), Qt::CaseSensitive);
    // Matches that start in the range, also one that ends past it.
    QCOMPARE(finder.matchesIn(1, 7), (std::vector<qsizetype> {3, 6}));
    finder.setNeedle(QString(), Qt::CaseSensitive);
    QVERIFY(finder.matchesIn(0, 11).empty());
    QVERIFY(!finder.findForward(0).isValid());
}

QTEST_GUILESS_MAIN(TestPaneFinder)
#include "tst_panefinder.moc"
