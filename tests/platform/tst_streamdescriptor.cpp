#include "platform/streamdescriptor.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

// The descriptor core under the client and slot sockets, against a plain peer on loopback.
class TestStreamDescriptor : public QObject
{
    Q_OBJECT

private slots:
    void outputLargerThanTheSystemTakesArrivesWhole();
    void peerEndAndResetToldApart_data();
    void peerEndAndResetToldApart();
    void closeAfterDiscardingIsOrderly();
    void discardingStopsForAPeerThatKeepsSending();
    void adoptRefusesAndClosesTheHandle_data();
    void adoptRefusesAndClosesTheHandle();
};

namespace {

// A listening socket on 127.0.0.1 and the peer side of each connection made to it; the
// connections it accepts get a receive buffer of at least receiveBuffer bytes when asked.
class LoopbackListener
{
public:
    explicit LoopbackListener(int receiveBuffer = 0)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Beyond the system's usual maximum only as root; the plain request as far as it goes.
        if (receiveBuffer > 0
            && ::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer)
                   != 0)
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0 && ::listen(fd, 8) == 0
            && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~LoopbackListener() { ::close(fd); }

    // The peer of the connection that waits longest; loopback connects are queued at once.
    int acceptPeer() const { return ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC); }

    quint16 port = 0;

private:
    int fd = -1;
};

// Connects the descriptor to the listener and gives the peer's side.
int connectPair(StreamDescriptor &descriptor, const LoopbackListener &listener)
{
    int failure = 0;
    if (!descriptor.connectTo(QHostAddress::LocalHost, listener.port, failure))
        return -1;
    QSignalSpy writable(&descriptor, &StreamDescriptor::writable);
    descriptor.watchWriting(true);
    if (!writable.wait(5000) || descriptor.connectOutcome() != 0)
        return -1;
    descriptor.watchWriting(false);
    return listener.acceptPeer();
}

// What has reached the peer so far, without waiting.
QByteArray takeOnPeer(int peer)
{
    QByteArray bytes;
    char chunk[65536];
    ssize_t got = 0;
    while ((got = ::recv(peer, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
        bytes.append(chunk, got);
    return bytes;
}

// Bytes sent on fd that the other end has not yet acknowledged: on loopback, those not yet in
// its receive queue.
qsizetype unacknowledged(int fd)
{
    int bytes = 0;
    return ::ioctl(fd, SIOCOUTQ, &bytes) == 0 ? qsizetype(bytes) : -1;
}

bool isOpenDescriptor(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

} // namespace

void TestStreamDescriptor::outputLargerThanTheSystemTakesArrivesWhole()
{
    LoopbackListener listener;
    StreamDescriptor descriptor;
    const int peer = connectPair(descriptor, listener);
    QVERIFY(peer >= 0);

    QByteArray output(32 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < output.size(); ++i)
        output[i] = char(i * 7 / 3);
    descriptor.queue(output);
    const StreamDescriptor::Sending first = descriptor.flush();
    QCOMPARE(first.error, 0);
    QVERIFY2(descriptor.hasOutput(), "the system took 32 MiB at once; the rest was not tested");

    // The rest goes as the descriptor becomes writable, while the peer reads.
    int failures = 0;
    connect(&descriptor, &StreamDescriptor::writable, this,
            [&] { failures += descriptor.flush().error != 0; });
    QByteArray arrived;
    QTRY_VERIFY_WITH_TIMEOUT((arrived += takeOnPeer(peer), arrived.size() >= output.size()), 20000);
    QCOMPARE(failures, 0);
    QVERIFY(arrived == output);
    QVERIFY(!descriptor.hasOutput());
    ::close(peer);
}

void TestStreamDescriptor::peerEndAndResetToldApart_data()
{
    QTest::addColumn<bool>("reset");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("ended");

    QTest::newRow("peer closes") << false << 0 << true;
    QTest::newRow("peer resets") << true << int(ECONNRESET) << false;
}

void TestStreamDescriptor::peerEndAndResetToldApart()
{
    QFETCH(bool, reset);
    QFETCH(int, error);
    QFETCH(bool, ended);

    LoopbackListener listener;
    StreamDescriptor descriptor;
    const int peer = connectPair(descriptor, listener);
    QVERIFY(peer >= 0);
    QCOMPARE(::send(peer, "bob", 3, 0), ssize_t(3));
    if (reset) {
        const linger abortive {1, 0};
        QCOMPARE(::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive), 0);
    }
    ::close(peer);

    // What was sent before the end comes first, then the end as it was.
    QByteArray received;
    StreamDescriptor::Arrival last;
    QSignalSpy readable(&descriptor, &StreamDescriptor::readable);
    descriptor.watchReading(true);
    while (last.error == 0 && !last.ended) {
        QVERIFY(readable.wait(5000));
        char chunk[16];
        last = descriptor.receive(chunk, sizeof chunk);
        received.append(chunk, last.bytes);
    }
    QCOMPARE(received, QByteArray("bob"));
    QCOMPARE(last.error, error);
    QCOMPARE(last.ended, ended);
}

// A descriptor closed with unread input makes the system reset the connection, which throws
// away a reply still on its way to the peer.
void TestStreamDescriptor::closeAfterDiscardingIsOrderly()
{
    LoopbackListener listener;
    StreamDescriptor descriptor;
    const int peer = connectPair(descriptor, listener);
    QVERIFY(peer >= 0);
    const QByteArray unread(100000, 'x');
    QCOMPARE(::send(peer, unread.constData(), size_t(unread.size()), 0), ssize_t(unread.size()));
    QTRY_COMPARE(unacknowledged(peer), 0); // all of it waits at the descriptor

    descriptor.queue("reply\r\n");
    QCOMPARE(descriptor.flush().error, 0);
    QCOMPARE(descriptor.discardInput(), false); // the peer has not closed
    descriptor.close();

    // A blocking peer reads the reply, then the end: 0, where a reset would be ECONNRESET.
    char reply[64];
    QCOMPARE(::recv(peer, reply, sizeof reply, MSG_WAITALL), ssize_t(7));
    QCOMPARE(QByteArray(reply, 7), QByteArray("reply\r\n"));
    QCOMPARE(::recv(peer, reply, sizeof reply, 0), ssize_t(0));
    ::close(peer);
}

// A slot that closes throws away what its caller sends meanwhile, a little on each readable(),
// so that a caller sending without end cannot hold the event loop in one call.
void TestStreamDescriptor::discardingStopsForAPeerThatKeepsSending()
{
    constexpr qsizetype Sent = 512 * 1024; // twice what one call throws away
    LoopbackListener listener(4 * Sent);
    const int sender = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(listener.port);
    QCOMPARE(::connect(sender, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    const int handle = listener.acceptPeer();
    StreamDescriptor descriptor;
    QVERIFY(descriptor.adopt(handle));

    // All of it waits unread, and the sender's end behind it.
    const QByteArray input(Sent, 'x');
    qsizetype sent = 0;
    const auto sendMore = [&] {
        const ssize_t count = ::send(sender, input.constData() + sent, size_t(Sent - sent),
                                     MSG_DONTWAIT | MSG_NOSIGNAL);
        sent += qMax<ssize_t>(0, count);
        return sent == Sent;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(sendMore(), "the receive buffer does not hold 512 KiB here", 5000);
    ::close(sender);
    const auto unread = [handle] {
        int bytes = 0;
        return ::ioctl(handle, FIONREAD, &bytes) == 0 ? qsizetype(bytes) : -1;
    };
    const auto endArrived = [handle] {
        pollfd end {handle, POLLRDHUP, 0};
        return ::poll(&end, 1, 0) == 1;
    };
    QTRY_VERIFY_WITH_TIMEOUT(unread() == Sent && endArrived(), 5000);

    QCOMPARE(descriptor.discardInput(), false);
    const qsizetype left = unread();
    QVERIFY2(left > 0 && left < Sent, qPrintable(QString::number(left)));
    // Further calls take the rest, and then tell the end.
    int calls = 1;
    bool ended = false;
    while (!ended && calls < 1000) {
        ended = descriptor.discardInput();
        ++calls;
    }
    QVERIFY(ended);
    QVERIFY(calls > 2);
    QCOMPARE(unread(), 0);
}

void TestStreamDescriptor::adoptRefusesAndClosesTheHandle_data()
{
    QTest::addColumn<bool>("holdOne");
    QTest::newRow("a closed handle") << false;
    QTest::newRow("while it holds a connection") << true;
}

void TestStreamDescriptor::adoptRefusesAndClosesTheHandle()
{
    QFETCH(bool, holdOne);

    LoopbackListener listener;
    StreamDescriptor holder;
    const int heldPeer = connectPair(holder, listener);
    QVERIFY(heldPeer >= 0);
    StreamDescriptor other;
    const int handle = connectPair(other, listener);
    QVERIFY(handle >= 0);

    StreamDescriptor fresh;
    StreamDescriptor &adopter = holdOne ? holder : fresh;
    if (!holdOne)
        ::close(handle);
    QVERIFY(!adopter.adopt(handle));
    QVERIFY(!isOpenDescriptor(handle));
    QCOMPARE(holder.isOpen(), true); // what it held stays held
    ::close(heldPeer);
}

QTEST_GUILESS_MAIN(TestStreamDescriptor)
#include "tst_streamdescriptor.moc"
