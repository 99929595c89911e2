/*
 * Runs ListeningSocket and SlotSocket against real TCP callers on the loopback addresses. Each
 * test listens on port 0, lets the system pick a free port and connects to localPort(). The
 * listener announces a caller by its handle through callerWaiting; the test's handler claims it
 * with handOver() and passes it to the slot's accept() only if that succeeds. Listener, slot and
 * caller share one thread, so the tests have to wait through the event loop for anything to move.
 */
#include "platform/listeningsocket.h"
#include "platform/slotsocket.h"

#include <QSignalSpy>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <vector>

// The listening socket and the slot sockets of the finger server, below the server's rules.
class TestServerSockets : public QObject
{
    Q_OBJECT

private slots:
    void untakenCallersWaitOldestFirst();
    void peerAddressIsPlain_data();
    void peerAddressIsPlain();
    void timeoutEndedByItsOwnerLater();
    void lingerEndsForACallerThatNeverCloses();
    void lateReaderGetsAllWithinTheReadBuffer();
};

namespace {

// Returns while the connection is still being made; the test must run the event loop to complete
// it. The caller owns the socket, and dropping it closes the connection.
std::unique_ptr<QTcpSocket> connectTo(const QHostAddress &host, quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(host, port);
    return socket;
}

} // namespace

void TestServerSockets::untakenCallersWaitOldestFirst()
{
    ListeningSocket listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    QList<qintptr> offered;
    bool take = false;
    SlotSocket slot;
    connect(&listener, &ListeningSocket::callerWaiting, this, [&](qintptr handle) {
        offered.append(handle);
        // handOver() comes last because it takes the caller off the waiting list: with a busy slot
        // it must not be reached, or that caller would be lost.
        if (take && !slot.isConnected() && listener.handOver(handle))
            QVERIFY(slot.accept(handle));
    });

    auto first = connectTo(QHostAddress::LocalHost, listener.localPort());
    // The first caller must be counted before the second connects, or the order of arrival would
    // be left to chance.
    QTRY_COMPARE(listener.waitingCount(), 1);
    auto second = connectTo(QHostAddress::LocalHost, listener.localPort());
    QTRY_COMPARE(listener.waitingCount(), 2);
    const qintptr oldest = offered.first();
    // The second arrival offers the oldest again, and nothing newer while that one waits.
    QCOMPARE(offered, (QList<qintptr> {oldest, oldest}));

    take = true;
    // The offers are made within this call, as the checks follow without waiting. The first fills
    // the slot, so the handler leaves the second caller alone and the count goes from 2 to 1.
    listener.offerWaiting();
    QCOMPARE(listener.waitingCount(), 1);
    QCOMPARE(offered.size(), 4); // the oldest, taken; then the next one, left waiting
    QCOMPARE(offered.at(2), oldest);
    QVERIFY(offered.at(3) != oldest);
    QVERIFY(slot.isConnected());
    QVERIFY(!listener.handOver(oldest)); // no longer waiting
}

void TestServerSockets::peerAddressIsPlain_data()
{
    QTest::addColumn<QHostAddress>("listenOn");
    QTest::addColumn<QHostAddress>("callFrom");
    QTest::addColumn<QString>("address");
    QTest::newRow("ipv4-on-dual-stack")
        << QHostAddress(QHostAddress::Any) << QHostAddress(QHostAddress::LocalHost) << "127.0.0.1";
    QTest::newRow("ipv4") << QHostAddress(QHostAddress::LocalHost)
                          << QHostAddress(QHostAddress::LocalHost) << "127.0.0.1";
    QTest::newRow("ipv6") << QHostAddress(QHostAddress::Any)
                          << QHostAddress(QHostAddress::LocalHostIPv6) << "::1";
}

void TestServerSockets::peerAddressIsPlain()
{
    QFETCH(QHostAddress, listenOn);
    QFETCH(QHostAddress, callFrom);
    QFETCH(QString, address);

    ListeningSocket listener;
    QVERIFY(listener.listen(listenOn, 0));
    SlotSocket slot;
    connect(&listener, &ListeningSocket::callerWaiting, this, [&](qintptr handle) {
        if (listener.handOver(handle))
            slot.accept(handle);
    });
    auto caller = connectTo(callFrom, listener.localPort());
    // Waits for either outcome, so a machine without IPv6 gets a skipped row as soon as the
    // connection is refused, not a timeout.
    if (!QTest::qWaitFor(
            [&] { return slot.isConnected() || caller->state() == QTcpSocket::UnconnectedState; }))
        QFAIL("no connection");
    if (!slot.isConnected())
        QSKIP("this address family is not available here");
    QCOMPARE(slot.peerAddress(), address);
}

// The slot leaves a timed-out connection to its owner, whose abort() works also when it comes
// later, through the event loop.
void TestServerSockets::timeoutEndedByItsOwnerLater()
{
    ListeningSocket listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    SlotSocket slot;
    slot.setIdleTimeout(std::chrono::milliseconds(100));
    connect(&listener, &ListeningSocket::callerWaiting, this, [&](qintptr handle) {
        if (listener.handOver(handle))
            slot.accept(handle);
    });
    // Queued, so abort() runs only after the slot has finished emitting timedOut.
    connect(&slot, &SlotSocket::timedOut, &slot, &SlotSocket::abort, Qt::QueuedConnection);
    QSignalSpy timedOut(&slot, &SlotSocket::timedOut);
    QSignalSpy closed(&slot, &SlotSocket::closed);
    // The caller sends nothing, which lets the idle time of 100 ms run out.
    auto caller = connectTo(QHostAddress::LocalHost, listener.localPort());
    QVERIFY(closed.wait(5000));
    QCOMPARE(timedOut.size(), 1);
    QVERIFY(!slot.isConnected());
    QTRY_COMPARE(caller->state(), QTcpSocket::UnconnectedState);
}

// A caller that takes the reply and never closes holds the slot only for the linger time.
void TestServerSockets::lingerEndsForACallerThatNeverCloses()
{
    ListeningSocket listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    SlotSocket slot;
    slot.setLingerTimeout(std::chrono::milliseconds(100));
    connect(&listener, &ListeningSocket::callerWaiting, this, [&](qintptr handle) {
        if (listener.handOver(handle))
            slot.accept(handle);
    });
    // The whole exchange takes place in one handler: the reply is still on its way when close() is
    // called, and must reach the caller nevertheless.
    connect(&slot, &SlotSocket::readyRead, this, [&] {
        slot.readAll();
        slot.write("reply\r\n");
        slot.close();
    });
    QSignalSpy closed(&slot, &SlotSocket::closed);
    auto caller = connectTo(QHostAddress::LocalHost, listener.localPort());
    QByteArray received;
    // The caller sends more after the reply and keeps its end open, so only the linger time can
    // end the connection.
    connect(caller.get(), &QTcpSocket::readyRead, this, [&] {
        received += caller->readAll();
        caller->write("more, after the reply\r\n"); // and never close
    });
    // The connection may not be up yet; QTcpSocket keeps the bytes and sends them once it is.
    caller->write("user\r\n");
    QVERIFY(closed.wait(5000));
    QCOMPARE(received, QByteArray("reply\r\n"));
}

// An owner that reads only after its handler has returned gets every byte the caller sent, in
// order, while the slot holds no more than its read buffer.
void TestServerSockets::lateReaderGetsAllWithinTheReadBuffer()
{
    ListeningSocket listener;
    QVERIFY(listener.listen(QHostAddress::LocalHost, 0));
    SlotSocket slot;
    slot.setReadBufferSize(4096);
    connect(&listener, &ListeningSocket::callerWaiting, this, [&](qintptr handle) {
        if (listener.handOver(handle))
            slot.accept(handle);
    });
    QByteArray received;
    qint64 mostWaiting = 0;
    connect(&slot, &SlotSocket::readyRead, this, [&] {
        mostWaiting = qMax(mostWaiting, slot.bytesAvailable());
        // The handler returns with the data unread, so the slot has to stop at its buffer size and
        // take in the rest after each late read.
        QTimer::singleShot(1, this, [&] { received += slot.readAll(); });
    });
    // Counting numbers, "0 1 2 ...", make a lost, repeated or swapped piece visible. The loop
    // stops at the first size of 65536 bytes or more, at least sixteen times the read buffer.
    QByteArray request;
    for (int i = 0; request.size() < 64 * 1024; ++i)
        request += QByteArray::number(i) + ' ';
    auto caller = connectTo(QHostAddress::LocalHost, listener.localPort());
    caller->write(request);
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), request.size(), 10000);
    QVERIFY(received == request);
    // The peak was noted at each readyRead, before the late read emptied the buffer.
    QCOMPARE_LE(mostWaiting, 4096);
}

QTEST_GUILESS_MAIN(TestServerSockets)
#include "tst_serversockets.moc"
