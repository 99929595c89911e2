#include "server/closedforothers.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestClosedForOthers : public QObject
{
    Q_OBJECT

private slots:
    void oneLinePerAddressAndEpisode_data();
    void oneLinePerAddressAndEpisode();
    void episodeFullOfAddressesAsksToEnd();
};

void TestClosedForOthers::oneLinePerAddressAndEpisode_data()
{
    QTest::addColumn<QStringList>("closes"); // the address of each close, in order
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("none") << QStringList() << QStringList();
    QTest::newRow("one") << QStringList {u"127.0.0.2"_s}
                         << QStringList {u"[Closed 1 connection from 127.0.0.2 to serve others]"_s};
    QTest::newRow("many-from-one")
        << QStringList(950, u"127.0.0.2"_s)
        << QStringList {u"[Closed 950 connections from 127.0.0.2 to serve others]"_s};
    // The address that cost most first; equal ones in the order they began.
    QTest::newRow("several") << QStringList {u"2001:db8::/64"_s, u"10.0.0.9"_s, u"127.0.0.2"_s,
                                             u"127.0.0.2"_s,     u"10.0.0.9"_s, u"127.0.0.2"_s}
                             << QStringList {
                                    u"[Closed 3 connections from 127.0.0.2 to serve others]"_s,
                                    u"[Closed 2 connections from 10.0.0.9 to serve others]"_s,
                                    u"[Closed 1 connection from 2001:db8::/64 to serve others]"_s};

    // One close each from the first 64 addresses of the episode; the first closes again later.
    QStringList first64;
    QStringList first64Lines;
    for (int i = 1; i <= ClosedForOthers::MostNamed; ++i) {
        first64.append(u"10.0.0.%1"_s.arg(i));
        if (i > 1)
            first64Lines.append(u"[Closed 1 connection from 10.0.0.%1 to serve others]"_s.arg(i));
    }
    const QString firstAgain = u"[Closed 2 connections from 10.0.0.1 to serve others]"_s;
    QTest::newRow("one-more-address")
        << first64 + QStringList {u"10.0.1.1"_s, u"10.0.0.1"_s}
        << QStringList {firstAgain} + first64Lines
               + QStringList {u"[Closed 1 connection from 1 other address to serve others]"_s};
    // However many, and however often, the later addresses share one line.
    QTest::newRow("many-more-addresses")
        << first64
               + QStringList {u"10.0.1.1"_s, u"2001:db8::/64"_s, u"10.0.1.1"_s, u"10.0.0.1"_s,
                              u"10.0.1.2"_s}
        << QStringList {firstAgain} + first64Lines
               + QStringList {u"[Closed 4 connections from 3 other addresses to serve others]"_s};
}

void TestClosedForOthers::oneLinePerAddressAndEpisode()
{
    QFETCH(QStringList, closes);
    QFETCH(QStringList, lines);

    ClosedForOthers episode;
    for (const QString &address : closes)
        episode.count(address);
    QCOMPARE(episode.isEmpty(), closes.isEmpty());
    QCOMPARE(episode.takeLines(), lines);
    // The next episode starts from nothing.
    QVERIFY(episode.isEmpty());
    QCOMPARE(episode.takeLines(), QStringList());
}

// The later addresses are told apart for their count up to a bound; reaching it ends the
// episode, so that the count is never a guess and the memory stays small.
void TestClosedForOthers::episodeFullOfAddressesAsksToEnd()
{
    const auto address = [](int i) { return u"2001:db8:%1::/64"_s.arg(i, 0, 16); };
    constexpr int Bound = ClosedForOthers::MostNamed + ClosedForOthers::MostOthers;
    ClosedForOthers episode;
    for (int i = 0; i < Bound - 1; ++i)
        episode.count(address(i));
    episode.count(address(0));         // named
    episode.count(address(Bound - 2)); // later, and told apart already
    QVERIFY(!episode.isFull());
    episode.count(address(Bound - 1));
    QVERIFY(episode.isFull());

    const QStringList lines = episode.takeLines();
    QCOMPARE(lines.size(), ClosedForOthers::MostNamed + 1);
    QCOMPARE(lines.first(), u"[Closed 2 connections from 2001:db8:0::/64 to serve others]"_s);
    QCOMPARE(lines.last(), u"[Closed %1 connections from %2 other addresses to serve others]"_s
                               .arg(ClosedForOthers::MostOthers + 1)
                               .arg(ClosedForOthers::MostOthers));
    QVERIFY(!episode.isFull());
    QVERIFY(episode.isEmpty());
}

QTEST_GUILESS_MAIN(TestClosedForOthers)
#include "tst_closedforothers.moc"
