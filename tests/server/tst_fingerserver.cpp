#include "profile/fingervalues.h"
#include "scriptedpeernames.h"
#include "server/fingerreply.h"
#include "server/fingerserver.h"
#include "server_fingercaller.h"

#include <QtTest>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString Name = u"Ann Example"_s;
const QString Email = u"ann@example.org"_s;
const QString Homepage = u"http://example.org/"_s;

QByteArray expectedReply(const QString &description)
{
    return "Name: Ann Example\r\nEmail: ann@example.org\r\nWWW: http://example.org/\r\n\r\n"
           + description.toUtf8() + "\r\n\r\nFinger Wumble Server v1.0\r\n";
}

// A server on a loopback port of its own, with its log collected as the pane would show it.
struct Fixture
{
    explicit Fixture(const QString &description = u"Plan: nothing."_s,
                     const QHostAddress &address = QHostAddress::LocalHost)
    {
        values.realName = Name;
        values.email = Email;
        values.homepage = Homepage;
        values.description = description;
        QObject::connect(&server, &FingerServer::callerLogged, &server,
                         [this](const QString &line) { log.append(line); });
        QObject::connect(&server, &FingerServer::closuresLogged, &server,
                         [this](const QString &line) { closures.append(line); });
        buildStartupReply(values);
        server.setReply(values.reply);
        listening = server.listen(address, 0);
    }

    FingerCallerPtr call(const QByteArray &request = QByteArray(),
                         const QHostAddress &from = QHostAddress())
    {
        auto caller = std::make_unique<FingerCaller>();
        caller->call(server.serverPort(), QHostAddress::LocalHost, from);
        if (!request.isEmpty())
            caller->send(request);
        return caller;
    }

    FingerValues values;
    FingerServer server;
    QStringList log;
    QStringList closures;
    bool listening = false;
};

int closedCount(const std::vector<FingerCallerPtr> &callers)
{
    return int(std::count_if(callers.cbegin(), callers.cend(),
                             [](const FingerCallerPtr &caller) { return caller->closed; }));
}

} // namespace

class TestFingerServer : public QObject
{
    Q_OBJECT

private slots:
    void replyOnTheWire_data();
    void replyOnTheWire();
    void slowReaderGetsWholeReply();
    void callerLoggedByPlainAddressOrName();
    void callerThatResetsAfterRequestIsNamed();
    void logLineWaitsForTheName_data();
    void logLineWaitsForTheName();
    void fiftyHeldThenNextServedWhenOneLeaves();
    void silentCallersYieldUnderPressure();
    void anotherAddressIsServedAtOnce_data();
    void anotherAddressIsServedAtOnce();
    void busiestAddressGivesWayFirst();
    void idleCallerTimedOut();
    void silentLeaverFreesSlotForNext_data();
    void silentLeaverFreesSlotForNext();
    void releasesOutOfOrder();
    void portTakenIsReported();
};

void TestFingerServer::replyOnTheWire_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QByteArray>("firstPiece");
    QTest::addColumn<QByteArray>("afterAnswer"); // sent once the answer has started to arrive

    const QString plan = u"Plan:\r\nnothing"_s;
    QTest::newRow("user") << plan << "user\r\n"_ba << QByteArray();
    QTest::newRow("empty-line") << plan << "\r\n"_ba << QByteArray();
    QTest::newRow("long-form") << plan << "/W user\r\n"_ba << QByteArray();
    QTest::newRow("part-of-request") << plan << "/W "_ba
                                     << "user\r\n"_ba;
    QTest::newRow("big-reply-request-in-two-pieces") << QString(200 * 1024, u'x') << "/W "_ba
                                                     << "user\r\n"_ba;
    QTest::newRow("megabytes-of-request")
        << plan << QByteArray(4 * 1024 * 1024, 'r') << QByteArray(1024 * 1024, 's');
    QTest::newRow("non-ascii-profile") << u"Grüße ☃"_s << "user\r\n"_ba << QByteArray();
}

void TestFingerServer::replyOnTheWire()
{
    QFETCH(QString, description);
    QFETCH(QByteArray, firstPiece);
    QFETCH(QByteArray, afterAnswer);

    Fixture fixture(description);
    QVERIFY(fixture.listening);
    auto caller = fixture.call(firstPiece);
    if (!afterAnswer.isEmpty()) {
        QTRY_VERIFY(!caller->received.isEmpty() || caller->closed);
        caller->send(afterAnswer);
    }
    QTRY_VERIFY_WITH_TIMEOUT(caller->closed, 10000);
    QVERIFY(!caller->failed);
    QCOMPARE(caller->received.size(), expectedReply(description).size());
    QCOMPARE(caller->received, expectedReply(description));
    QTRY_COMPARE(fixture.log.size(), 1);

    // The banner went into the reply once; the next caller gets the very same bytes.
    auto next = fixture.call("user\r\n");
    QTRY_VERIFY(next->closed);
    QCOMPARE(next->received, expectedReply(description));
    QTRY_COMPARE(fixture.server.serverSlotCount(), 0);
}

// The caller reads nothing until the server has let the slot go; the reply still arrives whole.
void TestFingerServer::slowReaderGetsWholeReply()
{
    const QString description(200 * 1024, u'y');
    Fixture fixture(description);
    fixture.server.setTimeouts({30000ms, 2000ms, 100ms, 30000ms});
    FingerCaller caller;
    caller.socket.setReadBufferSize(1);
    QObject::disconnect(&caller.socket, &QTcpSocket::readyRead, nullptr, nullptr);
    caller.call(fixture.server.serverPort());
    caller.send("user\r\n");
    QTRY_COMPARE(fixture.log.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(fixture.server.slotsInUse(), 0, 10000);

    caller.socket.setReadBufferSize(0);
    QObject::connect(&caller.socket, &QTcpSocket::readyRead, &caller.socket,
                     [&caller] { caller.received += caller.socket.readAll(); });
    caller.received += caller.socket.readAll();
    QTRY_VERIFY_WITH_TIMEOUT(caller.closed, 10000);
    QCOMPARE(caller.received, expectedReply(description));
}

// On a dual-stack listener an IPv4 caller must not show as ::ffff:127.0.0.1.
void TestFingerServer::callerLoggedByPlainAddressOrName()
{
    Fixture fixture(u"d"_s, QHostAddress::Any);
    QVERIFY(fixture.listening);
    auto caller = fixture.call();
    QTRY_COMPARE(fixture.server.slotsInUse(), 1);
    caller->send("user\r\n");
    QTRY_VERIFY(caller->closed);
    QTRY_COMPARE(fixture.log.size(), 1);
    const QString line = fixture.log.first();
    QVERIFY2(line == u"Being fingered by 127.0.0.1"_s || line == u"Being fingered by localhost"_s,
             qPrintable(line));
}

// Callers that send their request and reset at once, all before the server takes the first:
// each is still logged by its address or name.
void TestFingerServer::callerThatResetsAfterRequestIsNamed()
{
    Fixture fixture(u"d"_s, QHostAddress::Any);
    QVERIFY(fixture.listening);
    constexpr int Callers = 5;
    for (int i = 0; i < Callers; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_in server {};
        server.sin_family = AF_INET;
        server.sin_port = htons(fixture.server.serverPort());
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        QCOMPARE(::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server), 0);
        QCOMPARE(::send(fd, "user\r\n", 6, 0), ssize_t(6));
        const linger abortive {1, 0}; // closing then sends a reset instead of the end of data
        QCOMPARE(::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive), 0);
        ::close(fd);
    }
    QTRY_COMPARE(fixture.log.size(), Callers);
    for (const QString &line : std::as_const(fixture.log)) {
        QVERIFY2(line == u"Being fingered by 127.0.0.1"_s
                     || line == u"Being fingered by localhost"_s,
                 qPrintable(line));
    }
    QTRY_COMPARE(fixture.server.slotsInUse(), 0);
}

void TestFingerServer::logLineWaitsForTheName_data()
{
    QTest::addColumn<int>("nameWaitMs");
    QTest::addColumn<QString>("name");     // what the lookup answers
    QTest::addColumn<bool>("answersLate"); // after the line had to be written
    QTest::addColumn<QString>("line");

    QTest::newRow("name-in-time") << 60000 << u"caller.example"_s << false
                                  << u"Being fingered by caller.example"_s;
    QTest::newRow("no-name") << 60000 << QString() << false << u"Being fingered by 127.0.0.1"_s;
    QTest::newRow("name-not-shown-as-is")
        << 60000 << u"evil\x1b[2J.example"_s << false << u"Being fingered by 127.0.0.1"_s;
    QTest::newRow("name-too-late")
        << 200 << u"caller.example"_s << true << u"Being fingered by 127.0.0.1"_s;
}

// The reply goes out at once; the caller's one log line waits for the reverse lookup, within a
// bound, and shows the name only when it came in time.
void TestFingerServer::logLineWaitsForTheName()
{
    QFETCH(int, nameWaitMs);
    QFETCH(QString, name);
    QFETCH(bool, answersLate);
    QFETCH(QString, line);

    Fixture fixture;
    ScriptedPeerNames names;
    fixture.server.setPeerNameLookup(&names);
    ServerTimeouts timeouts;
    timeouts.nameWait = std::chrono::milliseconds(nameWaitMs);
    fixture.server.setTimeouts(timeouts);

    auto caller = fixture.call("user\r\n");
    QTRY_VERIFY(caller->closed);
    QCOMPARE(caller->received, expectedReply(u"Plan: nothing."_s));
    QCOMPARE(names.asked, QStringList {u"127.0.0.1"_s});
    if (answersLate)
        QTRY_COMPARE(fixture.log.size(), 1);
    else
        QVERIFY(fixture.log.isEmpty());
    names.answer(name);
    QCOMPARE(fixture.log, QStringList {line});
}

void TestFingerServer::fiftyHeldThenNextServedWhenOneLeaves()
{
    Fixture fixture;
    fixture.server.setTimeouts({60000ms, 60000ms, 2000ms, 30000ms});
    std::vector<FingerCallerPtr> held;
    for (int i = 0; i < FingerServer::MaxSlots; ++i)
        held.push_back(fixture.call());
    QTRY_COMPARE(fixture.server.slotsInUse(), FingerServer::MaxSlots);

    auto late = fixture.call("user\r\n");
    QTRY_COMPARE(fixture.server.waitingCallers(), 1);
    QVERIFY(late->received.isEmpty());
    QCOMPARE(fixture.server.serverSlotCount(), FingerServer::MaxSlots);

    held[17]->leave();
    QTRY_VERIFY(late->closed);
    QCOMPARE(late->received, expectedReply(u"Plan: nothing."_s));
    QTRY_COMPARE(fixture.log.size(), 1);
    QCOMPARE(fixture.server.waitingCallers(), 0);
    QVERIFY(fixture.server.serverSlotCount() <= FingerServer::MaxSlots);
    for (int i = 0; i < FingerServer::MaxSlots; ++i)
        QCOMPARE(held[i]->closed, i == 17); // nobody else was let go
}

// Fifty callers that say nothing must not keep the next one out for the full idle time-out.
// One address holds every slot with silent connections and has more waiting: a caller from a
// second address is answered at once, long before any time-out, and once things are quiet the
// log says in one line what it cost the first address; under pressure that never lets up, it
// says so no later than the episode's deadline.
void TestFingerServer::anotherAddressIsServedAtOnce_data()
{
    QTest::addColumn<std::chrono::milliseconds>("closesQuiet");
    QTest::addColumn<std::chrono::milliseconds>("closesLongest");

    QTest::newRow("quiet-ends-the-episode") << 300ms << 60000ms;
    // Long enough for the three closes, even on a loaded machine, and well before any quiet.
    QTest::newRow("deadline-ends-the-episode") << 60000ms << 3000ms;
}

void TestFingerServer::anotherAddressIsServedAtOnce()
{
    QFETCH(std::chrono::milliseconds, closesQuiet);
    QFETCH(std::chrono::milliseconds, closesLongest);

    Fixture fixture;
    ServerTimeouts timeouts;
    timeouts.idle = 60000ms;
    timeouts.pressure = 60000ms;
    timeouts.closesQuiet = closesQuiet;
    timeouts.closesLongest = closesLongest;
    fixture.server.setTimeouts(timeouts);
    const QHostAddress crowdAddress(u"127.0.0.2"_s);
    std::vector<FingerCallerPtr> crowd;
    for (int i = 0; i < FingerServer::MaxSlots + 10; ++i)
        crowd.push_back(fixture.call(QByteArray(), crowdAddress));
    QTRY_COMPARE(fixture.server.slotsInUse(), FingerServer::MaxSlots);
    QTRY_COMPARE(fixture.server.waitingCallers(), 10);

    for (int i = 0; i < 3; ++i) {
        auto other = fixture.call("user\r\n", QHostAddress(u"127.0.0.3"_s));
        QTRY_VERIFY_WITH_TIMEOUT(other->closed, 5000);
        QCOMPARE(other->received, expectedReply(u"Plan: nothing."_s));
        // The slot it leaves goes to the crowd's next waiting caller once the server has seen it
        // go, which may be after it has seen its answer end. Until then, a slot about to free
        // would serve the next outsider without another of the crowd's closing.
        QTRY_COMPARE(fixture.server.waitingCallers(), 10 - (i + 1));
    }
    // One silent slot of the crowd for each of them, and none of the crowd's waiting callers.
    QTRY_COMPARE(closedCount(crowd), 3);
    QTRY_COMPARE(fixture.closures,
                 QStringList {u"[Closed 3 connections from 127.0.0.2 to serve others]"_s});
    QTest::qWait(500);
    QCOMPARE(fixture.closures.size(), 1); // one line for the episode
    QTRY_COMPARE(fixture.log.size(), 3);
}

// An address within its share keeps its slots; the one past it gives way.
void TestFingerServer::busiestAddressGivesWayFirst()
{
    Fixture fixture;
    ServerTimeouts timeouts;
    timeouts.idle = 60000ms;
    timeouts.pressure = 60000ms;
    fixture.server.setTimeouts(timeouts);
    std::vector<FingerCallerPtr> modest;
    std::vector<FingerCallerPtr> greedy;
    for (int i = 0; i < 8; ++i)
        modest.push_back(fixture.call(QByteArray(), QHostAddress(u"127.0.0.2"_s)));
    QTRY_COMPARE(fixture.server.slotsInUse(), 8);
    for (int i = 8; i < FingerServer::MaxSlots; ++i)
        greedy.push_back(fixture.call(QByteArray(), QHostAddress(u"127.0.0.3"_s)));
    QTRY_COMPARE(fixture.server.slotsInUse(), FingerServer::MaxSlots);

    auto late = fixture.call("user\r\n", QHostAddress(u"127.0.0.4"_s));
    QTRY_VERIFY_WITH_TIMEOUT(late->closed, 5000);
    QTRY_COMPARE(closedCount(greedy), 1);
    QCOMPARE(closedCount(modest), 0);
}

void TestFingerServer::silentCallersYieldUnderPressure()
{
    Fixture fixture;
    fixture.server.setTimeouts({60000ms, 300ms, 2000ms, 30000ms});
    std::vector<FingerCallerPtr> held;
    for (int i = 0; i < FingerServer::MaxSlots; ++i)
        held.push_back(fixture.call());
    QTRY_COMPARE(fixture.server.slotsInUse(), FingerServer::MaxSlots);

    auto late = fixture.call("user\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(late->closed, 5000);
    QCOMPARE(late->received, expectedReply(u"Plan: nothing."_s));

    int letGo = 0;
    for (const FingerCallerPtr &caller : held) {
        if (caller->closed) {
            ++letGo;
            QVERIFY(caller->received.isEmpty());
        }
    }
    QCOMPARE(letGo, 1); // one for the one waiting caller
    QTRY_COMPARE(fixture.log.size(), 1);
}

void TestFingerServer::idleCallerTimedOut()
{
    Fixture fixture;
    fixture.server.setTimeouts({200ms, 2000ms, 2000ms, 30000ms});
    auto caller = fixture.call();
    QTRY_COMPARE(fixture.server.slotsInUse(), 1);
    QTRY_VERIFY(caller->closed);
    QVERIFY(caller->received.isEmpty());
    QVERIFY(fixture.log.isEmpty());
    QTRY_COMPARE(fixture.server.serverSlotCount(), 0);
}

void TestFingerServer::silentLeaverFreesSlotForNext_data()
{
    QTest::addColumn<bool>("reset");
    QTest::newRow("closes") << false;
    QTest::newRow("resets") << true;
}

void TestFingerServer::silentLeaverFreesSlotForNext()
{
    QFETCH(bool, reset);
    Fixture fixture;
    auto leaver = fixture.call();
    QTRY_COMPARE(fixture.server.slotsInUse(), 1);
    if (reset) {
        const linger abortive {1, 0}; // closing then sends a reset instead of the end of data
        QCOMPARE(::setsockopt(int(leaver->socket.socketDescriptor()), SOL_SOCKET, SO_LINGER,
                              &abortive, sizeof abortive),
                 0);
        leaver->socket.abort();
    } else {
        leaver->leave();
    }
    QTRY_COMPARE(fixture.server.slotsInUse(), 0);
    QCOMPARE(fixture.server.serverSlotCount(), 1); // kept as a free slot
    QVERIFY(fixture.log.isEmpty());

    auto next = fixture.call();
    QTRY_COMPARE(fixture.server.slotsInUse(), 1);
    QCOMPARE(fixture.server.serverSlotCount(), 1); // the free slot was reused
    next->send("user\r\n");
    QTRY_VERIFY(next->closed);
    QCOMPARE(next->received, expectedReply(u"Plan: nothing."_s));
    QTRY_COMPARE(fixture.server.serverSlotCount(), 0);
}

void TestFingerServer::releasesOutOfOrder()
{
    Fixture fixture;
    std::vector<FingerCallerPtr> callers;
    for (int i = 0; i < 3; ++i) {
        callers.push_back(fixture.call());
        QTRY_COMPARE(fixture.server.slotsInUse(), i + 1);
    }
    const auto answer = [&](int i, int slotsAfter) {
        callers[i]->send("user\r\n");
        QTRY_VERIFY(callers[i]->closed);
        QCOMPARE(callers[i]->received, expectedReply(u"Plan: nothing."_s));
        QTRY_COMPARE(fixture.server.serverSlotCount(), slotsAfter);
    };
    answer(1, 2); // the middle slot goes first
    callers.push_back(fixture.call());
    QTRY_COMPARE(fixture.server.slotsInUse(), 3);
    QCOMPARE(fixture.server.serverSlotCount(), 3);
    answer(0, 2);
    answer(3, 1);
    callers.push_back(fixture.call());
    QTRY_COMPARE(fixture.server.slotsInUse(), 2);
    QCOMPARE(fixture.server.serverSlotCount(), 2);
    answer(2, 1);
    answer(4, 0);
    QTRY_COMPARE(fixture.log.size(), 5);
}

void TestFingerServer::portTakenIsReported()
{
    Fixture first;
    QVERIFY(first.listening);
    FingerServer second;
    QVERIFY(!second.listen(QHostAddress::LocalHost, first.server.serverPort()));
    QVERIFY(!second.isListening());
    QVERIFY(!second.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(TestFingerServer)
#include "tst_fingerserver.moc"
