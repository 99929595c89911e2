#include "profile/fingervalues.h"
#include "scriptedpeernames.h"
#include "server/fingerreply.h"
#include "server/fingerserver.h"
#include "server_fingercaller.h"

#include <QTcpServer>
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
                     const QHostAddress &address = QHostAddress::LocalHost, quint16 port = 0)
    {
        values.realName = Name;
        values.email = Email;
        values.homepage = Homepage;
        values.description = description;
        QObject::connect(&server, &FingerServer::callerLogged, &server,
                         [this](const QString &line) { log.append(line); });
        QObject::connect(&server, &FingerServer::closuresLogged, &server,
                         [this](const QString &line) { closures.append(line); });
        QObject::connect(
            &server, &FingerServer::callerLogged, &server,
            [this](const QString &, const CallerEntry &caller) { callers.append(caller); });
        QObject::connect(&server, &FingerServer::callerEnded, &server,
                         [this](quint64 id, CallerEnding ending) { endings.insert(id, ending); });
        QObject::connect(&server, &FingerServer::askedNothing, &server, [this] { ++askedNothing; });
        buildStartupReply(values);
        server.setReply(values.reply);
        listening = server.listen(address, port);
    }

    // How the connection of a logged caller ended, as far as the server has told.
    CallerEnding ending(int caller) const
    {
        const CallerEntry &entry = callers.at(caller);
        return entry.ending != CallerEnding::Pending ? entry.ending
                                                     : endings.value(entry.id, entry.ending);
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
    QList<CallerEntry> callers;
    QHash<quint64, CallerEnding> endings;
    int askedNothing = 0;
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
    void callersAreToldWithHowTheyEnded_data();
    void callersAreToldWithHowTheyEnded();
    void connectionsThatAskNothingAreCounted_data();
    void connectionsThatAskNothingAreCounted();
    void portTakenIsReported();
    void portThatComesFreeIsTaken();
    void failureThatWaitingCannotMendIsNotRetried();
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

Q_DECLARE_METATYPE(CallerEnding)

void TestFingerServer::callersAreToldWithHowTheyEnded_data()
{
    QTest::addColumn<int>("replyBytes");
    QTest::addColumn<QString>("caller"); // "reads", "resets" mid-reply or "stops" reading
    QTest::addColumn<CallerEnding>("ending");

    QTest::newRow("reads the whole reply") << 100 << u"reads"_s << CallerEnding::Answered;
    // The reply is all with the system, but the caller throws it away unread.
    QTest::newRow("resets before reading") << 100 << u"resets"_s << CallerEnding::LeftEarly;
    // Far more than the system's buffers hold, so that the reply is still on its way.
    QTest::newRow("resets mid-reply") << 32 * 1024 * 1024 << u"resets"_s << CallerEnding::LeftEarly;
    QTest::newRow("stops reading") << 32 * 1024 * 1024 << u"stops"_s << CallerEnding::LeftEarly;
}

// A logged caller carries what it asked and how its connection ended: at once when the end
// came before its line, else told when it comes.
void TestFingerServer::callersAreToldWithHowTheyEnded()
{
    QFETCH(int, replyBytes);
    QFETCH(QString, caller);
    QFETCH(CallerEnding, ending);

    Fixture fixture(QString(replyBytes, u'z'));
    fixture.server.setTimeouts({30000ms, 2000ms, 200ms, 300ms});
    FingerCaller call;
    if (caller != u"reads"_s) {
        call.socket.setReadBufferSize(1);
        QObject::disconnect(&call.socket, &QTcpSocket::readyRead, nullptr, nullptr);
    }
    call.call(fixture.server.serverPort());
    call.send("/W alice\r\n");
    QTRY_COMPARE(fixture.callers.size(), 1);
    if (caller == u"resets"_s) {
        const linger abortive {1, 0}; // closing then sends a reset instead of the end of data
        QCOMPARE(::setsockopt(int(call.socket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                              sizeof abortive),
                 0);
        call.socket.abort();
    }
    QTRY_COMPARE_WITH_TIMEOUT(fixture.server.slotsInUse(), 0, 10000);
    QTRY_COMPARE(fixture.ending(0), ending);

    const CallerEntry &entry = fixture.callers.first();
    QCOMPARE(entry.request, "/W alice\r\n"_ba);
    QCOMPARE(entry.address, u"127.0.0.1"_s);
    QCOMPARE(u"Being fingered by "_s + entry.name, fixture.log.first());
    QVERIFY(qAbs(entry.at - QDateTime::currentMSecsSinceEpoch()) < 60000);
    QCOMPARE(fixture.askedNothing, 0);
}

void TestFingerServer::connectionsThatAskNothingAreCounted_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("leaves") << u"leaves"_s;
    QTest::newRow("resets") << u"resets"_s;
    QTest::newRow("stays silent too long") << u"silent"_s;
}

void TestFingerServer::connectionsThatAskNothingAreCounted()
{
    QFETCH(QString, how);
    Fixture fixture;
    fixture.server.setTimeouts({200ms, 2000ms, 2000ms, 30000ms});
    auto silent = fixture.call();
    QTRY_COMPARE(fixture.server.slotsInUse(), 1);
    if (how == u"resets"_s) {
        const linger abortive {1, 0};
        QCOMPARE(::setsockopt(int(silent->socket.socketDescriptor()), SOL_SOCKET, SO_LINGER,
                              &abortive, sizeof abortive),
                 0);
        silent->socket.abort();
    } else if (how == u"leaves"_s) {
        silent->leave();
    }
    QTRY_COMPARE(fixture.askedNothing, 1);
    QCOMPARE(fixture.server.slotsInUse(), 0);
    QVERIFY(fixture.callers.isEmpty());

    // The next caller that asks is a caller, not a silent one.
    auto asking = fixture.call("bob\r\n");
    QTRY_VERIFY(asking->closed);
    QTRY_COMPARE(fixture.callers.size(), 1);
    QTRY_COMPARE(fixture.ending(0), CallerEnding::Answered);
    QCOMPARE(fixture.askedNothing, 1);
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

// A port another program holds is asked for again at the interval, and once it comes free the
// server answers and logs as one that had it from the start.
void TestFingerServer::portThatComesFreeIsTaken()
{
    auto occupant = std::make_unique<QTcpServer>();
    QVERIFY(occupant->listen(QHostAddress::LocalHost, 0));
    const quint16 port = occupant->serverPort();
    Fixture fixture(u"Plan: nothing."_s, QHostAddress::LocalHost, port);
    QVERIFY(!fixture.listening);
    QVERIFY(fixture.server.isWaitingForPort());
    QCOMPARE(fixture.server.errorString(), u"The bound address is already in use"_s);
    QSignalSpy cameFree(&fixture.server, &FingerServer::portCameFree);
    ServerTimeouts timeouts;
    timeouts.portRetry = 150ms;
    fixture.server.setTimeouts(timeouts);

    QTest::qWait(700);
    QVERIFY(fixture.server.isWaitingForPort());
    // The first listen and one attempt for each interval, never more.
    QVERIFY2(fixture.server.listenAttempts() >= 2
                 && fixture.server.listenAttempts() <= 1 + 700 / 150,
             qPrintable(QString::number(fixture.server.listenAttempts())));
    QCOMPARE(cameFree.count(), 0);

    occupant.reset();
    QTRY_VERIFY(fixture.server.isListening());
    QCOMPARE(cameFree.count(), 1);
    QVERIFY(!fixture.server.isWaitingForPort());
    QVERIFY(fixture.server.errorString().isEmpty());
    QCOMPARE(fixture.server.serverPort(), port);

    auto caller = fixture.call("user\r\n");
    QTRY_VERIFY(caller->closed);
    QCOMPARE(caller->received, expectedReply(u"Plan: nothing."_s));
    QTRY_COMPARE(fixture.log.size(), 1);
    const int attempts = fixture.server.listenAttempts();
    QTest::qWait(400);
    QCOMPARE(fixture.server.listenAttempts(), attempts);
}

void TestFingerServer::failureThatWaitingCannotMendIsNotRetried()
{
    // An address this machine does not have: no wait brings it.
    Fixture fixture(u"Plan: nothing."_s, QHostAddress(u"192.0.2.1"_s), 7979);
    QVERIFY(!fixture.listening);
    QVERIFY(!fixture.server.isWaitingForPort());
    QCOMPARE(fixture.server.errorString(), u"The address is not available"_s);
    QCOMPARE(fixture.server.listenFailure().remedy(), ListenFailure::Remedy::Other);
}

QTEST_GUILESS_MAIN(TestFingerServer)
#include "tst_fingerserver.moc"
