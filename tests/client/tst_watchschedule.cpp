#include "client/watchschedule.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 Second = 1000;
constexpr qint64 Minute = WatchSchedule::Minute;
constexpr qint64 T0 = 1'800'000'000'000; // any time will do: the schedule takes it as given

WatchedQuery watch(const QString &host, const QString &user = u"bob"_s, int minutes = 60)
{
    return {host, user, false, minutes};
}

// The query of the fetch that starts at this time, or "" when none may start.
QString started(WatchSchedule &schedule, qint64 now)
{
    const int id = schedule.start(now);
    return id < 0 ? QString() : schedule.entry(id)->query.name();
}

} // namespace

class TestWatchSchedule : public QObject
{
    Q_OBJECT

private slots:
    void firstFetch_data();
    void firstFetch();
    void oneFetchPerHostPerMinute_data();
    void oneFetchPerHostPerMinute();
    void failingHostBacksOff_data();
    void failingHostBacksOff();
    void userQueryWins();
    void checkNowKeepsTheHostMinute();
    void earliestDueGoesFirst();
    void boundOfFifty();
    void stoppedWhileRunning();
};

// A watch whose first answer is kept already (the one the user has just seen) waits its
// interval; one without is fetched at once, to keep its first.
void TestWatchSchedule::firstFetch_data()
{
    QTest::addColumn<bool>("firstKept");
    QTest::addColumn<qint64>("firstStart");

    QTest::newRow("nothing-kept") << false << T0;
    QTest::newRow("answer-kept") << true << T0 + 5 * Minute;
}

void TestWatchSchedule::firstFetch()
{
    QFETCH(bool, firstKept);
    QFETCH(qint64, firstStart);
    WatchSchedule schedule;
    QCOMPARE(schedule.add(watch(u"example.org"_s, u"bob"_s, 5), T0, firstKept),
             WatchSchedule::Added::Added);
    QCOMPARE(schedule.nextStart(), firstStart);
    QCOMPARE(started(schedule, firstStart - 1), QString());
    QCOMPARE(started(schedule, firstStart), u"bob@example.org"_s);
    QCOMPARE(schedule.nextStart(), -1); // one fetch at a time
    schedule.finish(WatchSchedule::Outcome::Fetched, firstStart + Second);
    QCOMPARE(schedule.nextStart(), firstStart + Second + 5 * Minute);
}

// Two watches due at once, of one user each: the second starts a minute after the first when
// both ask one host, at once otherwise. A short finger's host is the same without blanks and
// in any case.
void TestWatchSchedule::oneFetchPerHostPerMinute_data()
{
    QTest::addColumn<QString>("secondHost");
    QTest::addColumn<qint64>("secondStart");

    QTest::newRow("same-host") << u"example.org"_s << T0 + Minute;
    QTest::newRow("same-host-other-case") << u"Example.ORG"_s << T0 + Minute;
    QTest::newRow("same-host-with-blanks") << u" example.org "_s << T0 + Minute;
    QTest::newRow("other-host") << u"example.net"_s << T0;
}

void TestWatchSchedule::oneFetchPerHostPerMinute()
{
    QFETCH(QString, secondHost);
    QFETCH(qint64, secondStart);
    WatchSchedule schedule;
    schedule.add(watch(u"example.org"_s, u"bob"_s, 1), T0, false);
    schedule.add(watch(secondHost, u"alice"_s, 1), T0, false);
    QCOMPARE(started(schedule, T0), u"bob@example.org"_s);
    schedule.finish(WatchSchedule::Outcome::Fetched, T0 + 2 * Second);
    QCOMPARE(schedule.nextStart(), secondStart);
    QCOMPARE(started(schedule, secondStart - 1), QString());
    QCOMPARE(started(schedule, secondStart), u"alice@"_s + secondHost);
    schedule.finish(WatchSchedule::Outcome::Fetched, secondStart + Second);
    // Each again after its one-minute interval, the host's minute kept between the two on one.
    const bool sameHost = secondStart > T0;
    QCOMPARE(schedule.nextStart(), secondStart + (sameHost ? 0 : Second) + Minute);
}

// Each failure in a row doubles the host's wait, up to an hour and more; a success ends it.
void TestWatchSchedule::failingHostBacksOff_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<qint64>("wait");

    QTest::newRow("1") << 1 << 2 * Minute;
    QTest::newRow("2") << 2 << 4 * Minute;
    QTest::newRow("3") << 3 << 8 * Minute;
    QTest::newRow("6") << 6 << 64 * Minute;
    QTest::newRow("12") << 12 << 64 * Minute;
}

void TestWatchSchedule::failingHostBacksOff()
{
    QFETCH(int, failures);
    QFETCH(qint64, wait);
    WatchSchedule schedule;
    schedule.add(watch(u"down.example"_s, u"bob"_s, 1), T0, false);
    schedule.add(watch(u"up.example"_s, u"bob"_s, 1440), T0, true);
    qint64 now = T0;
    for (int i = 0; i < failures; ++i) {
        QCOMPARE(started(schedule, now), u"bob@down.example"_s);
        schedule.finish(WatchSchedule::Outcome::Failed, now + Second);
        const qint64 next = schedule.nextStart();
        if (i + 1 < failures)
            now = next;
        else
            QCOMPARE(next, now + Second + wait);
    }
    // Another host is not held by it.
    const int up = schedule.entries().constLast().id;
    schedule.checkNow(up, now + 2 * Second);
    QCOMPARE(started(schedule, now + 2 * Second), u"bob@up.example"_s);
    schedule.finish(WatchSchedule::Outcome::Fetched, now + 3 * Second);

    // One success and the host is fetched at its interval again.
    now = schedule.nextStart();
    QCOMPARE(started(schedule, now), u"bob@down.example"_s);
    schedule.finish(WatchSchedule::Outcome::Fetched, now);
    QCOMPARE(schedule.nextStart(), now + Minute);
}

// While the user's own query runs, no fetch starts; the watch runs once it has ended.
void TestWatchSchedule::userQueryWins()
{
    WatchSchedule schedule;
    schedule.add(watch(u"example.org"_s), T0, false);
    schedule.setUserQueryRunning(true);
    QCOMPARE(started(schedule, T0), QString());
    QCOMPARE(schedule.nextStart(), -1);
    schedule.setUserQueryRunning(false);
    QCOMPARE(schedule.nextStart(), T0);

    // A fetch that gave way to the user's query is due again as it was, after the host's minute.
    QCOMPARE(started(schedule, T0), u"bob@example.org"_s);
    schedule.setUserQueryRunning(true);
    schedule.giveWay();
    QCOMPARE(schedule.running(), -1);
    QCOMPARE(started(schedule, T0 + 10 * Second), QString());
    schedule.setUserQueryRunning(false);
    QCOMPARE(schedule.nextStart(), T0 + Minute);
    QCOMPARE(started(schedule, T0 + Minute), u"bob@example.org"_s);
}

// Check Now makes a watch due, and the host still gets a minute between two fetches.
void TestWatchSchedule::checkNowKeepsTheHostMinute()
{
    WatchSchedule schedule;
    schedule.add(watch(u"example.org"_s, u"bob"_s, 60), T0, false);
    const int id = schedule.start(T0);
    schedule.finish(WatchSchedule::Outcome::Fetched, T0 + Second);
    QCOMPARE(schedule.nextStart(), T0 + Second + 60 * Minute);
    schedule.checkNow(id, T0 + 10 * Second);
    QCOMPARE(schedule.nextStart(), T0 + Minute);
    schedule.checkNow(id, T0 + 2 * Minute);
    QCOMPARE(started(schedule, T0 + 2 * Minute), u"bob@example.org"_s);
}

void TestWatchSchedule::earliestDueGoesFirst()
{
    WatchSchedule schedule;
    schedule.add(watch(u"a.example"_s, u"bob"_s, 10), T0, true);
    schedule.add(watch(u"b.example"_s, u"bob"_s, 5), T0, true);
    QCOMPARE(started(schedule, T0 + 20 * Minute), u"bob@b.example"_s);
}

// Fifty watches at most; asking again for one watched already only sets its interval.
void TestWatchSchedule::boundOfFifty()
{
    WatchSchedule schedule;
    for (int i = 0; i < WatchSchedule::MostWatches; ++i)
        QCOMPARE(schedule.add(watch(u"host%1.example"_s.arg(i)), T0, false),
                 WatchSchedule::Added::Added);
    QCOMPARE(schedule.add(watch(u"one.more"_s), T0, false), WatchSchedule::Added::Full);
    QCOMPARE(schedule.entries().size(), WatchSchedule::MostWatches);
    QCOMPARE(schedule.add(watch(u"host7.example"_s, u"bob"_s, 5), T0, false),
             WatchSchedule::Added::IntervalChanged);
    QCOMPARE(schedule.entries().at(7).query.intervalMinutes, 5);
    WatchedQuery longForm = watch(u"host7.example"_s);
    longForm.longForm = true; // another query
    QCOMPARE(schedule.add(longForm, T0, false), WatchSchedule::Added::Full);
    schedule.remove(schedule.entries().at(3).id);
    QCOMPARE(schedule.add(longForm, T0, false), WatchSchedule::Added::Added);
}

void TestWatchSchedule::stoppedWhileRunning()
{
    WatchSchedule schedule;
    schedule.add(watch(u"example.org"_s), T0, false);
    const int id = schedule.start(T0);
    schedule.remove(id);
    QCOMPARE(schedule.running(), -1);
    schedule.finish(WatchSchedule::Outcome::Fetched, T0 + Second); // the fetch's end, late
    QVERIFY(schedule.entries().isEmpty());
    QCOMPARE(schedule.nextStart(), -1);
}

QTEST_GUILESS_MAIN(TestWatchSchedule)
#include "tst_watchschedule.moc"
