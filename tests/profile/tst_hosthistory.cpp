/*
 * Exercises the list of recently queried hosts, newest on top, and its passage to and from a fixed
 * row of stored slots. restore() fills the list from the slots, update() puts a host on top, and
 * copyInto() writes the list back from slot 0. A plain QStringList plays the stored settings, so
 * handing it to a second HostHistory acts as a restart. Since copyInto() leaves slots past the end
 * of the list alone, remove() also gets the slots and has to clear what it takes out.
 */
#include "profile/hosthistory.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Qt Test pairs functions by name: update_data() builds the table, then update() runs once for
// every row, so the two names must change together.
class TestHostHistory : public QObject
{
    Q_OBJECT

private slots:
    void update_data();
    void update();
    void restoreSkipsEmptySlots();
    void copyKeepsSlotsBeyondTheList();
    void restartKeepsOrder();
    void removedEntryStaysGone_data();
    void removedEntryStaysGone();
};

// The number equals the position, so numbered(19) is numbered(20) without its last entry; the rows
// below rely on that.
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

    const int unchanged = int(HostHistory::Update::Unchanged);
    const int inserted = int(HostHistory::Update::Inserted);
    const int dropped = int(HostHistory::Update::InsertedDroppedLast);

    QTest::newRow("first-host") << QStringList() << u"a"_s << inserted << QStringList {u"a"_s};
    QTest::newRow("new-on-top") << QStringList {u"a"_s, u"b"_s} << u"c"_s << inserted
                                << QStringList {u"c"_s, u"a"_s, u"b"_s};
    // A known host keeps its place and is not moved to the top.
    QTest::newRow("duplicate-stays-in-place")
        << QStringList {u"a"_s, u"b"_s} << u"b"_s << unchanged << QStringList {u"a"_s, u"b"_s};
    // Hosts match by exact text: this row and the next fail if case is folded or spaces are
    // trimmed.
    QTest::newRow("other-case-is-new")
        << QStringList {u"a"_s} << u"A"_s << inserted << QStringList {u"A"_s, u"a"_s};
    QTest::newRow("space-is-new") << QStringList {u"a"_s} << u" a"_s << inserted
                                  << QStringList {u" a"_s, u"a"_s};
    QTest::newRow("empty-host-ignored")
        << QStringList {u"a"_s} << QString() << unchanged << QStringList {u"a"_s};
    QStringList full = numbered(20);
    // Keeps host0 to host18; with the new host in front the list is back at 20 and host19 is gone.
    QStringList afterFull = full.mid(0, 19);
    afterFull.prepend(u"new"_s);
    QTest::newRow("twenty-first-drops-oldest") << full << u"new"_s << dropped << afterFull;
    // The lookup has to come before the length check: host19 is already last in a full list, so
    // nothing may be dropped.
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
    // restore() must replace the list, not add to it, or this host would show up in the result.
    history.update(u"stale"_s);
    history.restore(hostSlots);
    QCOMPARE(history.entries(), (QStringList {u"a"_s, u"b"_s, u"c"_s}));
}

void TestHostHistory::copyKeepsSlotsBeyondTheList()
{
    QStringList hostSlots = numbered(20);
    HostHistory empty;
    empty.copyInto(hostSlots);
    QCOMPARE(hostSlots, numbered(20));

    HostHistory two;
    two.restore({u"x"_s, u"y"_s});
    // Only slots 0 and 1 are overwritten; host2 to host19 stay as they were.
    two.copyInto(hostSlots);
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
    before.copyInto(hostSlots);

    HostHistory after;
    after.restore(hostSlots);
    QCOMPARE(after.entries(), (QStringList {u"C"_s, u"B"_s, u"A"_s}));
}

// An entry taken out of the list is gone from what the next start restores, whichever slot
// held it; the other entries keep their order.
void TestHostHistory::removedEntryStaysGone_data()
{
    QTest::addColumn<QStringList>("stored");   // the slots as read at start-up
    QTest::addColumn<QStringList>("fingered"); // hosts queried since, in turn
    QTest::addColumn<int>("removed");          // the entry taken out
    QTest::addColumn<QStringList>("entries");  // the list afterwards
    QTest::addColumn<QStringList>("restored"); // the list at the next start

    const QStringList abc {u"a"_s, u"b"_s, u"c"_s};
    QTest::newRow("top") << abc << QStringList() << 0 << QStringList {u"b"_s, u"c"_s}
                         << QStringList {u"b"_s, u"c"_s};
    QTest::newRow("middle") << abc << QStringList() << 1 << QStringList {u"a"_s, u"c"_s}
                            << QStringList {u"a"_s, u"c"_s};
    QTest::newRow("bottom-of-twenty")
        << numbered(20) << QStringList() << 19 << numbered(19) << numbered(19);
    // List index and slot index differ here: entry 1 is "b", which sits in slot 2, and that is the
    // slot to be emptied.
    QTest::newRow("slot-after-a-gap") << QStringList {u"a"_s, QString(), u"b"_s} << QStringList()
                                      << 1 << QStringList {u"a"_s} << QStringList {u"a"_s};
    QTest::newRow("fingered-this-run") << abc << QStringList {u"d"_s} << 0 << abc << abc;
    QTest::newRow("stored-then-pushed-down")
        << abc << QStringList {u"d"_s} << 2 << QStringList {u"d"_s, u"a"_s, u"c"_s}
        << QStringList {u"d"_s, u"a"_s, u"c"_s};
    // restore() keeps duplicates, and removing entry 1 takes out one "b" only.
    QTest::newRow("stored-twice-by-hand")
        << QStringList {u"a"_s, u"b"_s, u"b"_s} << QStringList() << 1
        << QStringList {u"a"_s, u"b"_s} << QStringList {u"a"_s, u"b"_s};
    QTest::newRow("past-the-end") << abc << QStringList() << 3 << abc << abc;
}

void TestHostHistory::removedEntryStaysGone()
{
    QFETCH(QStringList, stored);
    QFETCH(QStringList, fingered);
    QFETCH(int, removed);
    QFETCH(QStringList, entries);
    QFETCH(QStringList, restored);

    QStringList hostSlots = stored;
    while (hostSlots.size() < HostHistory::MaxEntries)
        hostSlots.append(QString());
    HostHistory history;
    history.restore(hostSlots);
    for (const QString &host : std::as_const(fingered))
        history.update(host);
    // The sum counts empty stored slots as well, so a row with gaps needs an index that is inside
    // the real list or beyond the sum.
    QCOMPARE(history.remove(removed, hostSlots), removed < stored.size() + fingered.size());
    QCOMPARE(history.entries(), entries);
    // Removal may empty a slot but must not shorten the row.
    QCOMPARE(hostSlots.size(), HostHistory::MaxEntries);

    // For "top" this writes b and c to slots 0 and 1; an uncleared slot 2 would bring back a
    // second c.
    history.copyInto(hostSlots);
    HostHistory next;
    next.restore(hostSlots);
    QCOMPARE(next.entries(), restored);
}

QTEST_GUILESS_MAIN(TestHostHistory)
#include "tst_hosthistory.moc"
