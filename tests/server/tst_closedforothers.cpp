#include "server/closedforothers.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestClosedForOthers : public QObject
{
    Q_OBJECT

private slots:
    void oneLinePerAddressAndEpisode_data();
    void oneLinePerAddressAndEpisode();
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

QTEST_GUILESS_MAIN(TestClosedForOthers)
#include "tst_closedforothers.moc"
