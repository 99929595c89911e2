#include "client/planwatcher.h"
#include "client/watchstore.h"
#include "platform/settingsstore.h"

#include "planserver.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

constexpr qint64 Minute = WatchSchedule::Minute;

struct Watching
{
    explicit Watching(PlanServer &server)
        : watcher([this] { return now; }, server.port(), 2s, 2s),
          changes(&watcher, &PlanWatcher::changed)
    {}
    // Lets the event loop run until the watch's fetch has ended.
    void checkEnded(int id)
    {
        QTRY_VERIFY(watcher.status(id).state != PlanWatcher::State::Checking);
    }
    qint64 now = 1'800'000'000'000;
    PlanWatcher watcher;
    QSignalSpy changes;
};

WatchedQuery bobAtLoopback(bool longForm = false)
{
    return {u"127.0.0.1"_s, u"bob"_s, longForm, 5};
}

} // namespace

class TestPlanWatcher : public QObject
{
    Q_OBJECT

private slots:
    void changedAnswerGivesOneBlock_data();
    void changedAnswerGivesOneBlock();
    void firstFetchOnlyKeeps();
    void userQueryWinsOverARunningFetch();
    void failedFetchSaysWhy_data();
    void failedFetchSaysWhy();
    void cutAnswerIsSaidOnce();
    void watchListRoundTripsThroughTheSettingsFile();
    void watchListReadAsItWasEditedByHand_data();
    void watchListReadAsItWasEditedByHand();
};

// The answer the user saw is the first kept: a check that finds it changed gives the block,
// one that finds it as it was gives nothing.
void TestPlanWatcher::changedAnswerGivesOneBlock_data()
{
    QTest::addColumn<bool>("longForm");
    QTest::addColumn<QByteArray>("query");

    QTest::newRow("short") << false << QByteArray("bob\r\n");
    QTest::newRow("long") << true << QByteArray("/w bob\r\n");
}

void TestPlanWatcher::changedAnswerGivesOneBlock()
{
    QFETCH(bool, longForm);
    QFETCH(QByteArray, query);
    PlanServer server;
    Watching watching(server);
    const QByteArray seen = server.answer;
    QCOMPARE(watching.watcher.add(bobAtLoopback(longForm), &seen), WatchSchedule::Added::Added);
    const int id = watching.watcher.entries().constFirst().id;
    QCOMPARE(watching.watcher.status(id).state, PlanWatcher::State::Kept);

    server.answer = "Login: bob\r\nPlan:\r\nlunch at noon\r\n";
    watching.watcher.checkNow(id);
    watching.checkEnded(id);
    QCOMPARE(server.queries, QByteArrayList {query});
    QCOMPARE(watching.changes.size(), 1);
    const QString block = watching.changes.at(0).at(1).value<ArrivedText>().toString();
    QVERIFY2(block.startsWith(u"[bob@127.0.0.1 changed at "_s), qPrintable(block));
    QVERIFY2(block.endsWith(u"]\r\n Login: bob\r\n Plan:\r\n-none\r\n+lunch at noon"_s),
             qPrintable(block));
    QCOMPARE(watching.watcher.status(id).state, PlanWatcher::State::Changed);

    // The same answer again, a minute later: nothing.
    watching.now += Minute;
    watching.watcher.checkNow(id);
    watching.checkEnded(id);
    QCOMPARE(server.queries.size(), 2);
    QCOMPARE(watching.changes.size(), 1);
    QCOMPARE(watching.watcher.status(id).state, PlanWatcher::State::Unchanged);
}

// With nothing kept, the first answer is only kept; the next changed one is compared with it.
void TestPlanWatcher::firstFetchOnlyKeeps()
{
    PlanServer server;
    Watching watching(server);
    watching.watcher.add(bobAtLoopback());
    const int id = watching.watcher.entries().constFirst().id;
    watching.checkEnded(id);
    QCOMPARE(server.queries.size(), 1);
    QCOMPARE(watching.watcher.status(id).state, PlanWatcher::State::Kept);
    QCOMPARE(watching.changes.size(), 0);

    // Checked now, within its host's minute: it waits, and says so.
    watching.watcher.checkNow(id);
    QCOMPARE(watching.watcher.status(id).state, PlanWatcher::State::Waiting);
    QTest::qWait(50);
    QCOMPARE(server.queries.size(), 1);

    // Its interval later (the timer's own wait is the clock's: the test moves the clock and
    // asks), the changed answer shows.
    server.answer = "Plan: gone\r\n";
    watching.now += 5 * Minute;
    watching.watcher.poll();
    watching.checkEnded(id);
    QCOMPARE(server.queries.size(), 2);
    QCOMPARE(watching.changes.size(), 1);
    QVERIFY(watching.changes.at(0).at(1).value<ArrivedText>().toString().endsWith(
        u"-Login: bob\r\n-Plan:\r\n-none\r\n+Plan: gone"_s));
}

// A fetch that runs when the user's query starts ends at once and runs again after it.
void TestPlanWatcher::userQueryWinsOverARunningFetch()
{
    PlanServer server;
    server.holding = true;
    Watching watching(server);
    watching.watcher.add(bobAtLoopback());
    const int id = watching.watcher.entries().constFirst().id;
    QCOMPARE(watching.watcher.status(id).state, PlanWatcher::State::Checking);
    QTRY_COMPARE(server.queries.size(), 1);

    watching.watcher.setUserQueryRunning(true);
    QCOMPARE(watching.watcher.status(id).state, PlanWatcher::State::NotChecked);
    server.holding = false;
    watching.now += 2 * Minute;
    watching.watcher.poll();
    QTest::qWait(50);
    QCOMPARE(server.queries.size(), 1); // not while the user's query runs

    watching.watcher.setUserQueryRunning(false);
    watching.checkEnded(id);
    QCOMPARE(server.queries.size(), 2);
    QCOMPARE(watching.watcher.status(id).state, PlanWatcher::State::Kept);
}

void TestPlanWatcher::failedFetchSaysWhy_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("reason");

    QTest::newRow("refused") << u"127.0.0.1"_s << u"[Connection refused]"_s;
    // As a hand-edited watch list can have it: nothing is sent, and nothing counts as fetched.
    QTest::newRow("unclear port")
        << u"127.0.0.1:0"_s
        << u"\"127.0.0.1:0\" names port 0: a port is a number from 1 to 65535"_s;
}

// A fetch that fails is said as failed, with its reason, and shows no change.
void TestPlanWatcher::failedFetchSaysWhy()
{
    QFETCH(QString, host);
    QFETCH(QString, reason);

    const QByteArray seen = "Plan:\r\n";
    WatchedQuery failingQuery = bobAtLoopback();
    failingQuery.host = host;
    // A watcher on a port nothing listens on.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 closedPort = probe.serverPort();
    probe.close();
    qint64 now = 1'800'000'000'000;
    PlanWatcher failing([&now] { return now; }, closedPort, 2s, 2s);
    QSignalSpy changes(&failing, &PlanWatcher::changed);
    QSignalSpy cut(&failing, &PlanWatcher::answerCut);
    failing.add(failingQuery, &seen);
    const int id = failing.entries().constFirst().id;
    failing.checkNow(id);
    QTRY_COMPARE(failing.status(id).state, PlanWatcher::State::Failed);
    QCOMPARE(failing.status(id).reason, reason);
    QCOMPARE(changes.size(), 0);
    QCOMPARE(cut.size(), 0);
}

// A watched answer is held to its bound like any answer; reaching it is said once.
void TestPlanWatcher::cutAnswerIsSaidOnce()
{
    PlanServer server;
    server.answer = QByteArray(PlanWatcher::AnswerLimit + 100, 'x');
    Watching watching(server);
    QSignalSpy cut(&watching.watcher, &PlanWatcher::answerCut);
    watching.watcher.add(bobAtLoopback());
    const int id = watching.watcher.entries().constFirst().id;
    watching.checkEnded(id);
    QCOMPARE(cut.size(), 1);
    QCOMPARE(cut.at(0).at(1).toLongLong(), PlanWatcher::AnswerLimit);
    watching.now += Minute;
    watching.watcher.checkNow(id);
    watching.checkEnded(id);
    QCOMPARE(server.queries.size(), 2);
    QCOMPARE(cut.size(), 1);
    QCOMPARE(watching.watcher.status(id).state, PlanWatcher::State::Unchanged);
}

// The list in a real settings file, as QSettings reads an array; a shorter list leaves nothing
// of the longer one behind, and the other sections stay.
void TestPlanWatcher::watchListRoundTripsThroughTheSettingsFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"settings.conf"_s);
    const QList<WatchedQuery> watches = {{u"example.org"_s, u"bob"_s, false, 60},
                                         {u" [::1] "_s, u"alice, carol=\"x\""_s, true, 1},
                                         {u"plan.example"_s, QString(), false, 1440}};
    {
        QSettingsStore store(file);
        store.write(u"Setup"_s, u"Host List0"_s, u"example.org"_s);
        writeWatchList(store, watches);
        QVERIFY(store.flush());
    }
    QCOMPARE(readWatchList(QSettingsStore(file)), watches);
    {
        QSettings settings(file, QSettings::IniFormat);
        QCOMPARE(settings.beginReadArray(u"Watch"_s), 3);
        settings.setArrayIndex(1);
        QCOMPARE(settings.value(u"Host"_s).toString(), u" [::1] "_s);
        QCOMPARE(settings.value(u"User"_s).toString(), u"alice, carol=\"x\""_s);
        QCOMPARE(settings.value(u"Long"_s).toString(), u"true"_s);
        QCOMPARE(settings.value(u"Interval"_s).toString(), u"1"_s);
        settings.endArray();
    }
    {
        QSettingsStore store(file);
        writeWatchList(store, {watches.at(2)});
        QVERIFY(store.flush());
    }
    QCOMPARE(readWatchList(QSettingsStore(file)), QList<WatchedQuery> {watches.at(2)});
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(u"Watch"_s);
    QCOMPARE(settings.allKeys().size(), 5);
    settings.endGroup();
    QCOMPARE(settings.value(u"Setup/Host List0"_s).toString(), u"example.org"_s);
}

void TestPlanWatcher::watchListReadAsItWasEditedByHand_data()
{
    QTest::addColumn<QByteArray>("section");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstInterval");

    QTest::newRow("interval-too-short")
        << QByteArray("size=1\n1\\Host=a\n1\\Interval=0\n") << 1 << 1;
    QTest::newRow("interval-too-long")
        << QByteArray("size=1\n1\\Host=a\n1\\Interval=99999\n") << 1 << 1440;
    QTest::newRow("interval-not-a-number")
        << QByteArray("size=1\n1\\Host=a\n1\\Interval=soon\n") << 1 << 60;
    QTest::newRow("no-host") << QByteArray("size=2\n1\\User=bob\n2\\Host=b\n") << 1 << 60;
    QTest::newRow("size-too-large") << QByteArray("size=2000000000\n1\\Host=a\n") << 1 << 60;
    QTest::newRow("no-size") << QByteArray("1\\Host=a\n") << 0 << 0;
}

void TestPlanWatcher::watchListReadAsItWasEditedByHand()
{
    QFETCH(QByteArray, section);
    QFETCH(int, count);
    QFETCH(int, firstInterval);
    QTemporaryDir dir;
    const QString fileName = dir.filePath(u"settings.conf"_s);
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Watch]\n" + section);
    file.close();
    const QList<WatchedQuery> read = readWatchList(QSettingsStore(fileName));
    QCOMPARE(read.size(), count);
    if (count > 0)
        QCOMPARE(read.constFirst().intervalMinutes, firstInterval);
}

QTEST_GUILESS_MAIN(TestPlanWatcher)
#include "tst_planwatcher.moc"
