/*
 * Checks a list of hosts kept with the newest on top: what one update does to it, how it loads
 * from a row of slots and how it is written back. Lists go in through restore() and come out
 * through entries() or copyInto(), and the cases compare whole lists, so order counts as much as
 * content.
 */
#include "profile/hosthistory.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestHostHistory : public QObject
{
    Q_OBJECT

private slots:
    void update_data();
    void update();
    void restoreSkipsEmptySlots();
    void copyKeepsSlotsBeyondTheList();
    void restartKeepsOrder();
};

static QStringList numbered(int count)
{
    QStringList hosts;
    for (int i = 0; i < count; ++i)
        hosts.append(u"host%1"_s.arg(i));
    return hosts;
}

void TestHostHistory::update_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("after");

    // The outcomes are cast to int to fit the table's column; update() casts the returned value
    // the same way.
    const int unchanged = int(HostHistory::Update::Unchanged);
    const int inserted = int(HostHistory::Update::Inserted);
    const int dropped = int(HostHistory::Update::InsertedDroppedLast);

    QTest::newRow("first-host") << QStringList() << u"a"_s << inserted << QStringList {u"a"_s};
    QTest::newRow("new-on-top") << QStringList {u"a"_s, u"b"_s} << u"c"_s << inserted
                                << QStringList {u"c"_s, u"a"_s, u"b"_s};
    // A known host is not moved to the top: b stays second.
    QTest::newRow("duplicate-stays-in-place")
        << QStringList {u"a"_s, u"b"_s} << u"b"_s << unchanged << QStringList {u"a"_s, u"b"_s};
    QTest::newRow("other-case-is-new")
        << QStringList {u"a"_s} << u"A"_s << inserted << QStringList {u"A"_s, u"a"_s};
    QTest::newRow("space-is-new") << QStringList {u"a"_s} << u" a"_s << inserted
                                  << QStringList {u" a"_s, u"a"_s};
    QTest::newRow("empty-host-ignored")
        << QStringList {u"a"_s} << QString() << unchanged << QStringList {u"a"_s};
    QStringList full = numbered(20);
    // host0 to host18 stay and host19 falls off, so 19 kept and one new make 20 again.
    QStringList afterFull = full.mid(0, 19);
    afterFull.prepend(u"new"_s);
    QTest::newRow("twenty-first-drops-oldest") << full << u"new"_s << dropped << afterFull;
    // A full list drops nothing for a host it already holds, even in the last place.
    QTest::newRow("twenty-first-known") << full << u"host19"_s << unchanged << full;
}

void TestHostHistory::update()
{
    QFETCH(QStringList, before);
    QFETCH(QString, host);
    QFETCH(int, result);
    QFETCH(QStringList, after);

    HostHistory history;
    history.restore(before);
    QCOMPARE(int(history.update(host)), result);
    QCOMPARE(history.entries(), after);
}

void TestHostHistory::restoreSkipsEmptySlots()
{
    QStringList hostSlots(20, QString());
    hostSlots[0] = u"a"_s;
    hostSlots[3] = u"b"_s;
    hostSlots[19] = u"c"_s;
    HostHistory history;
    // Must be gone afterwards, as restore() replaces the list instead of adding to it.
    history.update(u"stale"_s);
    history.restore(hostSlots);
    QCOMPARE(history.entries(), (QStringList {u"a"_s, u"b"_s, u"c"_s}));
}

void TestHostHistory::copyKeepsSlotsBeyondTheList()
{
    QStringList hostSlots = numbered(20);
    HostHistory empty;
    // An empty history clears nothing: all 20 slots keep their text.
    empty.copyInto(hostSlots);
    QCOMPARE(hostSlots, numbered(20));

    HostHistory two;
    two.restore({u"x"_s, u"y"_s});
    two.copyInto(hostSlots);
    // Two entries overwrite slots 0 and 1; host2 to host19 stay.
    QStringList expected = numbered(20);
    expected[0] = u"x"_s;
    expected[1] = u"y"_s;
    QCOMPARE(hostSlots, expected);
}

// Hosts A, B and C fingered in that order come back as C, B, A after a restart.
void TestHostHistory::restartKeepsOrder()
{
    QStringList hostSlots(20, QString());
    HostHistory before;
    before.restore(hostSlots);
    for (const QString &host : {u"A"_s, u"B"_s, u"C"_s})
        before.update(host);
    // Slots 0 to 2 now hold C, B, A. Restoring has to keep that order; passing the slots through
    // update() one by one would turn it round.
    before.copyInto(hostSlots);

    HostHistory after;
    after.restore(hostSlots);
    QCOMPARE(after.entries(), (QStringList {u"C"_s, u"B"_s, u"A"_s}));
}

QTEST_GUILESS_MAIN(TestHostHistory)
#include "tst_hosthistory.moc"
