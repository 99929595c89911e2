/*
 * Plays scripts of take, free and release steps against a SlotPool and compares two logs: the slot
 * numbers chosen and the slot count after each step. The rows hold the scripts and slotPool()
 * interprets them, so a new case needs a row and no new code. The pointers that choose() returns
 * are kept by slot number, because later steps hand the same slots back to the pool.
 */
#include "server/slotpool.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Which connection slot a new caller takes, and how many are taken.
class TestSlotPool : public QObject
{
    Q_OBJECT

private slots:
    void slotPool_data();
    void slotPool();
};

// A script of pool operations: "t" takes the chosen slot (and checks which), "f<n>" frees
// slot n, "r<n>" releases it. Each step lists the slot count afterwards.
void TestSlotPool::slotPool_data()
{
    QTest::addColumn<int>("capacity");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<QList<int>>("counts");

    QTest::newRow("one-after-another") << 50 << QStringList {u"t"_s, u"r1"_s, u"t"_s, u"r1"_s}
                                       << QList<int> {1, 1} << QList<int> {1, 0, 1, 0};
    QTest::newRow("free-slot-reused")
        << 50 << QStringList {u"t"_s, u"f1"_s, u"t"_s} << QList<int> {1, 1} << QList<int> {1, 1, 1};
    QTest::newRow("low-released-first")
        << 50 << QStringList {u"t"_s, u"t"_s, u"t"_s, u"r1"_s, u"t"_s, u"r2"_s, u"r3"_s}
        << QList<int> {1, 2, 3, 1} << QList<int> {1, 2, 3, 2, 3, 2, 1};
    // After "r1" slot 1 is gone while slot 3 is merely free, so the next caller gets 3 although 1
    // is lower, and the one after it gets 1.
    QTest::newRow("free-preferred-over-absent")
        << 50 << QStringList {u"t"_s, u"t"_s, u"t"_s, u"r1"_s, u"f3"_s, u"t"_s, u"t"_s}
        << QList<int> {1, 2, 3, 3, 1} << QList<int> {1, 2, 3, 2, 2, 2, 3};
    // The third "t" finds both slots taken: 0 is logged and the count stays 2.
    QTest::newRow("full-pool-chooses-nothing")
        << 2 << QStringList {u"t"_s, u"t"_s, u"t"_s, u"r2"_s, u"t"_s} << QList<int> {1, 2, 0, 2}
        << QList<int> {1, 2, 2, 1, 2};
    QTest::newRow("release-high-then-low")
        << 3 << QStringList {u"t"_s, u"t"_s, u"t"_s, u"r3"_s, u"r1"_s, u"t"_s, u"t"_s, u"t"_s}
        << QList<int> {1, 2, 3, 1, 3, 0} << QList<int> {1, 2, 3, 2, 1, 2, 3, 3};
}

void TestSlotPool::slotPool()
{
    QFETCH(int, capacity);
    QFETCH(QStringList, steps);
    QFETCH(QList<int>, chosen);
    QFETCH(QList<int>, counts);

    SlotPool pool(capacity);
    QHash<int, ServerSlot *> taken;
    QList<int> chosenNow;
    QList<int> countsNow;
    for (const QString &step : steps) {
        if (step == u"t"_s) {
            ServerSlot *slot = pool.choose();
            // 0 stands for "no slot", which works because the rows number slots from 1.
            chosenNow.append(slot ? slot->number() : 0);
            if (slot) {
                pool.take(*slot);
                taken.insert(slot->number(), slot);
            }
        } else if (step.startsWith(u'f')) {
            // "f3" frees slot 3. An earlier "t" must have taken that slot, since an unknown number
            // yields a null pointer here.
            pool.setFree(*taken.value(step.mid(1).toInt()));
        } else {
            pool.release(*taken.value(step.mid(1).toInt()));
        }
        QVERIFY(pool.count() <= pool.capacity());
        countsNow.append(pool.count());
    }
    QCOMPARE(chosenNow, chosen);
    QCOMPARE(countsNow, counts);
}

QTEST_GUILESS_MAIN(TestSlotPool)
#include "tst_slotpool.moc"
