#include "platform/addressgroup.h"
#include "platform/descriptorlimit.h"
#include "platform/fairwaitinglist.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

AddressGroup group(const char *address)
{
    return AddressGroup::of(QHostAddress(QString::fromLatin1(address)));
}

// Arrivals as "<handle>:<address>", one per step, "<handle>!:<address>" for a caller that sends
// something at once; the list's choices are read back in the order
// in which free slots would take them.
struct Steps
{
    explicit Steps(FairWaitingList &waitingList) : list(waitingList) {}

    QList<qintptr> arrive(const QStringList &arrivals)
    {
        QList<qintptr> dropped;
        for (const QString &arrival : arrivals) {
            const QStringList parts = arrival.split(u':');
            const bool hasSent = parts.first().endsWith(u'!');
            const qintptr handle = parts.first().chopped(hasSent ? 1 : 0).toInt();
            const AddressGroup from = group(parts.mid(1).join(u':').toLatin1().constData());
            if (const std::optional<FairWaitingList::Dropped> gone = list.add(handle, from)) {
                dropped.append(gone->handle);
                droppedFrom.append(gone->group.toString());
            }
            if (hasSent)
                list.markSent(handle);
        }
        return dropped;
    }
    // Free slots take this many callers, one after another, and keep them.
    QList<qintptr> serve(int freeSlots)
    {
        QList<qintptr> served;
        for (int i = 0; i < freeSlots; ++i) {
            const std::optional<qintptr> next = list.next();
            if (!next || !list.take(*next))
                break;
            served.append(*next);
        }
        return served;
    }

    FairWaitingList &list;
    QStringList droppedFrom; // the group of each dropped caller, as the log names it
};

} // namespace

class TestFairWaitingList : public QObject
{
    Q_OBJECT

private slots:
    void groupsByAddress_data();
    void groupsByAddress();
    void freeSlotGoesToTheAddressHoldingFewest_data();
    void freeSlotGoesToTheAddressHoldingFewest();
    void fullListDropsFromTheBiggestAddress_data();
    void fullListDropsFromTheBiggestAddress();
    void releasedSlotsCountNoMore();
    void waitingWithinShare_data();
    void waitingWithinShare();
    void descriptorReserve_data();
    void descriptorReserve();
};

void TestFairWaitingList::groupsByAddress_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("sameGroup");
    QTest::addColumn<QString>("shown"); // how the log names the first one's group

    QTest::newRow("ipv4-same") << u"127.0.0.2"_s << u"127.0.0.2"_s << true << u"127.0.0.2"_s;
    QTest::newRow("ipv4-neighbours") << u"127.0.0.2"_s << u"127.0.0.3"_s << false << u"127.0.0.2"_s;
    QTest::newRow("ipv4-mapped-is-ipv4")
        << u"::ffff:192.0.2.7"_s << u"192.0.2.7"_s << true << u"192.0.2.7"_s;
    QTest::newRow("ipv6-same-64") << u"2001:db8:1:2::1"_s << u"2001:db8:1:2:ffff:0:0:9"_s << true
                                  << u"2001:db8:1:2::/64"_s;
    QTest::newRow("ipv6-next-64") << u"2001:db8:1:2::1"_s << u"2001:db8:1:3::1"_s << false
                                  << u"2001:db8:1:2::/64"_s;
    QTest::newRow("ipv6-not-ipv4") << u"::1"_s << u"127.0.0.1"_s << false << u"::/64"_s;
}

void TestFairWaitingList::groupsByAddress()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, sameGroup);
    QFETCH(QString, shown);

    const AddressGroup a = AddressGroup::of(QHostAddress(first));
    const AddressGroup b = AddressGroup::of(QHostAddress(second));
    QCOMPARE(a == b, sameGroup);
    QCOMPARE(qHash(a) == qHash(b), sameGroup || qHash(a) == qHash(b));
    QCOMPARE(a.toString(), shown);
}

void TestFairWaitingList::freeSlotGoesToTheAddressHoldingFewest_data()
{
    QTest::addColumn<QStringList>("arrivals");
    QTest::addColumn<QList<qintptr>>("served"); // in the order slots take them

    QTest::newRow("one-address-first-come")
        << QStringList {u"1:10.0.0.1"_s, u"2:10.0.0.1"_s, u"3:10.0.0.1"_s}
        << QList<qintptr> {1, 2, 3};
    // The second address is served as soon as the first holds a slot, not after its crowd.
    QTest::newRow("crowd-then-one")
        << QStringList {u"1:10.0.0.1"_s, u"2:10.0.0.1"_s, u"3:10.0.0.1"_s, u"4:10.0.0.1"_s,
                        u"9:10.0.0.2"_s}
        << QList<qintptr> {1, 9, 2, 3, 4};
    // Turn by turn while both hold as many slots; the older caller first among equals.
    QTest::newRow("two-crowds-take-turns")
        << QStringList {u"1:10.0.0.1"_s, u"2:10.0.0.1"_s, u"3:10.0.0.1"_s, u"7:10.0.0.2"_s,
                        u"8:10.0.0.2"_s}
        << QList<qintptr> {1, 7, 2, 8, 3};
    // Among equals, who has sent something goes first: "!" marks a caller that has.
    QTest::newRow("sent-first-within-a-crowd")
        << QStringList {u"1:10.0.0.1"_s, u"2:10.0.0.1"_s, u"3!:10.0.0.1"_s, u"4:10.0.0.1"_s}
        << QList<qintptr> {3, 1, 2, 4};
    QTest::newRow("sent-first-between-equals")
        << QStringList {u"1:10.0.0.1"_s, u"2:10.0.0.1"_s, u"7:10.0.0.2"_s, u"8!:10.0.0.2"_s}
        << QList<qintptr> {8, 1, 2, 7};
    // But never before an address that holds fewer slots.
    QTest::newRow("fewest-held-before-sent")
        << QStringList {u"1:10.0.0.1"_s, u"2!:10.0.0.1"_s, u"3!:10.0.0.1"_s, u"7:10.0.0.2"_s}
        << QList<qintptr> {2, 7, 3, 1};
    QTest::newRow("same-64-is-one-crowd")
        << QStringList {u"1:2001:db8::1"_s, u"2:2001:db8::2"_s, u"3:2001:db8::3"_s,
                        u"5:2001:db8:0:1::1"_s}
        << QList<qintptr> {1, 5, 2, 3};
}

void TestFairWaitingList::freeSlotGoesToTheAddressHoldingFewest()
{
    QFETCH(QStringList, arrivals);
    QFETCH(QList<qintptr>, served);

    FairWaitingList list(100, 8);
    Steps steps(list);
    QVERIFY(steps.arrive(arrivals).isEmpty());
    QCOMPARE(list.waitingCount(), arrivals.size());
    QCOMPARE(steps.serve(int(arrivals.size()) + 1), served);
    QCOMPARE(list.waitingCount(), 0);
}

void TestFairWaitingList::fullListDropsFromTheBiggestAddress_data()
{
    QTest::addColumn<int>("bound");
    QTest::addColumn<QStringList>("arrivals");
    QTest::addColumn<QList<qintptr>>("dropped");
    QTest::addColumn<QList<qintptr>>("stillWaiting"); // in the order slots would take them
    QTest::addColumn<QStringList>("droppedFrom");

    // The newest of the crowd goes, never the other address's caller.
    QTest::newRow("newcomer-from-elsewhere")
        << 3 << QStringList {u"1:10.0.0.1"_s, u"2:10.0.0.1"_s, u"3:10.0.0.1"_s, u"9:10.0.0.2"_s}
        << QList<qintptr> {3} << QList<qintptr> {1, 9, 2} << QStringList {u"10.0.0.1"_s};
    // A newcomer of the biggest address is the newest of it.
    QTest::newRow("newcomer-of-the-crowd")
        << 3 << QStringList {u"1:10.0.0.1"_s, u"2:10.0.0.1"_s, u"9:10.0.0.2"_s, u"4:10.0.0.1"_s}
        << QList<qintptr> {4} << QList<qintptr> {1, 9, 2} << QStringList {u"10.0.0.1"_s};
    // Between addresses of one caller each, those who came first keep their places.
    QTest::newRow("all-alike") << 2
                               << QStringList {u"1:10.0.0.1"_s, u"2:10.0.0.2"_s, u"3:10.0.0.3"_s}
                               << QList<qintptr> {3} << QList<qintptr> {1, 2}
                               << QStringList {u"10.0.0.3"_s};
    QTest::newRow("a-64-counts-as-one")
        << 3
        << QStringList {u"1:2001:db8::1"_s, u"2:2001:db8::2"_s, u"3:10.0.0.1"_s, u"4:2001:db8::4"_s}
        << QList<qintptr> {4} << QList<qintptr> {1, 3, 2} << QStringList {u"2001:db8::/64"_s};
}

void TestFairWaitingList::fullListDropsFromTheBiggestAddress()
{
    QFETCH(int, bound);
    QFETCH(QStringList, arrivals);
    QFETCH(QList<qintptr>, dropped);
    QFETCH(QList<qintptr>, stillWaiting);
    QFETCH(QStringList, droppedFrom);

    FairWaitingList list(bound, 8);
    Steps steps(list);
    QCOMPARE(steps.arrive(arrivals), dropped);
    QCOMPARE(steps.droppedFrom, droppedFrom);
    QCOMPARE(list.waitingCount(), bound);
    QCOMPARE(steps.serve(bound), stillWaiting);
}

// Slots held count against an address until they are given back, and a caller's handle (a
// descriptor number, used again once closed) is no longer tied to the slot it took.
void TestFairWaitingList::releasedSlotsCountNoMore()
{
    const AddressGroup crowd = group("10.0.0.1");
    FairWaitingList list(100, 8);
    Steps steps(list);
    steps.arrive({u"1:10.0.0.1"_s, u"2:10.0.0.1"_s});
    QCOMPARE(steps.serve(2), (QList<qintptr> {1, 2}));
    QCOMPARE(list.slotsHeld(crowd), 2);

    // The number 1 comes back for another address while the first caller's slot closes.
    steps.arrive({u"1:10.0.0.2"_s, u"3:10.0.0.1"_s});
    QCOMPARE(list.groupOf(1), group("10.0.0.2"));
    list.release(crowd);
    QCOMPARE(list.slotsHeld(crowd), 1);
    QCOMPARE(list.next(), qintptr(1)); // holds none, so before the crowd's third
    QVERIFY(list.take(1));
    list.release(crowd);
    list.release(crowd); // once more than held: no effect
    QCOMPARE(list.slotsHeld(crowd), 0);
    QCOMPARE(list.slotsHeld(group("10.0.0.2")), 1);
    QCOMPARE(list.next(), qintptr(3));
    QVERIFY(list.remove(3));
    QVERIFY(!list.remove(3));
    QCOMPARE(list.next(), std::nullopt);
    QCOMPARE(list.waitingCount(), 0);
}

void TestFairWaitingList::waitingWithinShare_data()
{
    QTest::addColumn<int>("crowd");       // callers from one address, who come first
    QTest::addColumn<int>("crowdServed"); // of them, how many hold slots
    QTest::addColumn<int>("others");      // then one caller each from as many other addresses
    QTest::addColumn<int>("within");

    QTest::newRow("nobody") << 0 << 0 << 0 << 0;
    QTest::newRow("crowd-holding-its-share") << 12 << 8 << 0 << 0;
    QTest::newRow("crowd-holding-more") << 60 << 50 << 0 << 0;
    QTest::newRow("crowd-below-its-share") << 10 << 5 << 0 << 3;
    QTest::newRow("others-beside-a-big-crowd") << 60 << 50 << 3 << 3;
}

void TestFairWaitingList::waitingWithinShare()
{
    QFETCH(int, crowd);
    QFETCH(int, crowdServed);
    QFETCH(int, others);
    QFETCH(int, within);

    FairWaitingList list(1000, 8);
    Steps steps(list);
    QStringList arrivals;
    for (int i = 0; i < crowd; ++i)
        arrivals.append(u"%1:10.0.0.1"_s.arg(100 + i));
    steps.arrive(arrivals);
    QCOMPARE(steps.serve(crowdServed).size(), crowdServed);
    arrivals.clear();
    for (int i = 0; i < others; ++i)
        arrivals.append(u"%1:10.0.1.%1"_s.arg(1 + i));
    steps.arrive(arrivals);
    QCOMPARE(list.waitingWithinShare(), within);
}

void TestFairWaitingList::descriptorReserve_data()
{
    QTest::addColumn<quint64>("limit");
    QTest::addColumn<int>("bound");

    QTest::newRow("debian-default-soft") << quint64(1024) << 1024 - descriptorlimit::Reserve;
    QTest::newRow("raised-hard-limit") << quint64(524288) << descriptorlimit::MostWaiting;
    QTest::newRow("just-above-the-reserve") << quint64(descriptorlimit::Reserve + 100) << 100;
    QTest::newRow("below-the-reserve") << quint64(64) << descriptorlimit::FewestWaiting;
}

void TestFairWaitingList::descriptorReserve()
{
    QFETCH(quint64, limit);
    QFETCH(int, bound);
    QCOMPARE(descriptorlimit::waitingBound(limit), bound);
}

QTEST_GUILESS_MAIN(TestFairWaitingList)
#include "tst_fairwaitinglist.moc"
