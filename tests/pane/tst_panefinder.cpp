#include "pane/panefinder.h"
#include "pane/panetext.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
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
    void agreesWithAPlainSearch();
    void hostileNeedlesTakeOnePass_data();
    void hostileNeedlesTakeOnePass();
    void searchFollowsTheText();
};

namespace {

// The plain search the finder must agree with: every start compared character by character,
// folded when the case does not matter; matches do not overlap.
struct PlainSearch
{
    QString text;
    QString needle;
    bool matchCase;

    bool matchesAt(qsizetype start) const
    {
        if (start < 0 || start + needle.size() > text.size())
            return false;
        for (qsizetype k = 0; k < needle.size(); ++k) {
            const QChar a = text.at(start + k);
            const QChar b = needle.at(k);
            if (matchCase ? a != b : a.toCaseFolded() != b.toCaseFolded())
                return false;
        }
        return true;
    }
    PaneFinder::Match forward(qsizetype from) const
    {
        for (qsizetype s = from; s < text.size(); ++s) {
            if (matchesAt(s))
                return {s, needle.size(), false};
        }
        for (qsizetype s = 0; s < from; ++s) {
            if (matchesAt(s))
                return {s, needle.size(), true};
        }
        return {};
    }
    PaneFinder::Match backward(qsizetype before) const
    {
        for (qsizetype s = before - needle.size(); s >= 0; --s) {
            if (matchesAt(s))
                return {s, needle.size(), false};
        }
        for (qsizetype s = text.size() - needle.size(); s > before - needle.size(); --s) {
            if (matchesAt(s))
                return {s, needle.size(), true};
        }
        return {};
    }
    std::vector<qsizetype> all(qsizetype from = 0, qsizetype to = -1) const
    {
        std::vector<qsizetype> starts;
        for (qsizetype s = qMax(qsizetype(0), from); s < (to < 0 ? text.size() : to); ++s) {
            if (matchesAt(s)) {
                starts.push_back(s);
                s += needle.size() - 1;
            }
        }
        return starts;
    }
};

bool sameMatch(const PaneFinder::Match &a, const PaneFinder::Match &b)
{
    return a.start == b.start && (!a.isValid() || (a.length == b.length && a.wrapped == b.wrapped));
}

// Runs a search a slice of `step` characters at a time.
PaneFinder::Match sliced(PaneFinder &finder, qsizetype from, PaneFinder::Direction direction,
                         qsizetype step)
{
    finder.startFind(from, direction);
    while (!finder.findSome(step)) {}
    return finder.foundMatch();
}

} // namespace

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

// Random texts over a few letters that fold into each other, and needles of those letters that
// repeat themselves (where a partial match must fall back well): the finder, whole and in slices
// of any size, finds what the plain search finds, forwards, backwards and counting.
void TestPaneFinder::agreesWithAPlainSearch()
{
    QRandomGenerator random(1288);
    const QString letters = QStringLiteral("aAbk\u212A\u00b5\u03bc");
    for (int round = 0; round < 400; ++round) {
        const auto randomText = [&](qsizetype length) {
            QString text;
            // Mostly one letter, so that partial matches are long.
            for (qsizetype i = 0; i < length; ++i)
                text += random.bounded(4) == 0 ? letters.at(random.bounded(letters.size()))
                                               : QChar(u'a');
            return text;
        };
        const PlainSearch plain {randomText(random.bounded(1, 200)),
                                 randomText(random.bounded(1, 9)), random.bounded(2) == 0};
        PaneText pane;
        // Past U+00FF only in some rounds, so that Latin-1 storage is searched too.
        pane.append(round % 2 ? plain.text : QString(plain.text).replace(u'\u212A', u'K'));
        PlainSearch search = plain;
        search.text = pane.text();
        PaneFinder finder(pane);
        finder.setNeedle(search.needle, search.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
        const qsizetype from = random.bounded(pane.length() + 1);
        const QByteArray where = QStringLiteral("round %1: \"%2\" in \"%3\" from %4")
                                     .arg(round)
                                     .arg(search.needle, search.text)
                                     .arg(from)
                                     .toUtf8();
        QVERIFY2(sameMatch(finder.findForward(from), search.forward(from)), where.constData());
        QVERIFY2(sameMatch(finder.findBackward(from), search.backward(from)), where.constData());
        for (const qsizetype step : {1, 2, 3, 7}) {
            QVERIFY2(sameMatch(sliced(finder, from, PaneFinder::Direction::Forward, step),
                               search.forward(from)),
                     where.constData());
            QVERIFY2(sameMatch(sliced(finder, from, PaneFinder::Direction::Backward, step),
                               search.backward(from)),
                     where.constData());
            finder.restartCount(-1);
            while (!finder.countSome(step)) {}
            QVERIFY2(finder.counted() == qsizetype(search.all().size()), where.constData());
        }
        const qsizetype to = random.bounded(pane.length() + 1);
        QVERIFY2(finder.matchesIn(from, to) == search.all(from, to), where.constData());
    }
}

// Needles that make a search that compares at every place take the text's length times the
// needle's: the finder reads the text once, whatever it holds, and finds the one match planted
// in it, across a border of its storage too.
void TestPaneFinder::hostileNeedlesTakeOnePass_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<qsizetype>("planted"); // where a match stands; -1: nowhere

    const QString ab = QString(999, u'a') + u'b';
    const QString ba = u'b' + QString(999, u'a');
    const qsizetype border = PaneText::ChunkSize - 500;
    for (const bool matchCase : {true, false}) {
        const char *which = matchCase ? "match-case" : "any-case";
        QTest::addRow("a999b-none-%s", which) << ab << matchCase << qsizetype(-1);
        QTest::addRow("a999b-across-storage-%s", which) << ab << matchCase << border;
        QTest::addRow("b-a999-none-%s", which) << ba << matchCase << qsizetype(-1);
        QTest::addRow("b-a999-across-storage-%s", which) << ba << matchCase << border;
    }
}

void TestPaneFinder::hostileNeedlesTakeOnePass()
{
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(qsizetype, planted);
    // Lines of 4,094 letters, as a hostile server sends them, past the first chunk.
    QString text;
    while (text.size() < PaneText::ChunkSize + 100000)
        text += QString(4094, u'a') + QStringLiteral("\r\n");
    // Without Match case the text has it in capitals.
    if (planted >= 0)
        text.replace(planted, needle.size(), matchCase ? needle : needle.toUpper());
    PaneText pane;
    pane.append(text);
    PaneFinder finder(pane);
    finder.setNeedle(needle, matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
    QCOMPARE(finder.findForward(0).start, planted);
    QCOMPARE(finder.findForward(pane.length()).start, planted);
    QCOMPARE(finder.findBackward(pane.length()).start, planted);
    QCOMPARE(finder.findBackward(0).start, planted);
    finder.restartCount(planted);
    QVERIFY(finder.countSome(pane.length()));
    QCOMPARE(finder.counted(), planted < 0 ? 0 : 1);
}

// A search in slices goes on with the text as it is at each slice: text that arrives is
// searched, text dropped from the front takes the places with it, a cleared text and another
// text start the search again.
void TestPaneFinder::searchFollowsTheText()
{
    PaneText pane;
    pane.setMemoryLimit(3 * PaneText::ChunkSize + 2 * 1024 * 1024);
    PaneFinder finder(pane);
    finder.setNeedle(QStringLiteral("needle"), Qt::CaseSensitive);
    const QString line = QString(78, u'.');
    while (pane.length() < PaneText::ChunkSize)
        pane.appendLine(line);
    finder.startFind(0, PaneFinder::Direction::Forward);
    QVERIFY(!finder.findSome(1000));
    // Arrives in two pieces while the search runs.
    pane.append(u"nee");
    QVERIFY(!finder.findSome(1000));
    pane.append(u"dle\r\n");
    while (!finder.findSome(1000)) {}
    QCOMPARE(finder.foundMatch().start, pane.length() - 8);
    QVERIFY(!finder.foundMatch().wrapped);

    // The front goes while a search backwards from the end runs: the match stays found where
    // the text took it.
    finder.startFind(pane.length(), PaneFinder::Direction::Backward);
    QVERIFY(!finder.findSome(3));
    const qsizetype fromEnd = pane.length() - finder.findForward(0).start;
    while (pane.droppedLines() == 0)
        pane.appendLine(line);
    while (!finder.findSome(1000)) {}
    QVERIFY(finder.foundMatch().isValid());
    QCOMPARE(pane.substring(finder.foundMatch().start, 6), QStringLiteral("needle"));
    QVERIFY(pane.length() - finder.foundMatch().start > fromEnd);

    // Cleared, then filled anew: the search starts again.
    finder.startFind(0, PaneFinder::Direction::Forward);
    QVERIFY(!finder.findSome(10));
    pane.clear();
    pane.append(u"a needle");
    while (!finder.findSome(1000)) {}
    QCOMPARE(finder.foundMatch().start, 2);

    // Another text to search, as when the pane shows another answer.
    PaneText other;
    other.append(u"no match here, but a needle there");
    finder.startFind(0, PaneFinder::Direction::Forward);
    finder.setText(&other);
    while (!finder.findSome(4)) {}
    QCOMPARE(finder.foundMatch().start, 21);
    finder.restartCount(21);
    QVERIFY(finder.countSome(100));
    QCOMPARE(finder.ordinal(), 1);
}

QTEST_GUILESS_MAIN(TestPaneFinder)
#include "tst_panefinder.moc"
