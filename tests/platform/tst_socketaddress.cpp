#include "platform/addressgroup.h"
#include "platform/socketaddress.h"

#include <QHostAddress>
#include <QtTest>

#include <cstring>

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Addresses as the server binds them, the client connects to them and the caller log looks
// them up.
class TestSocketAddress : public QObject
{
    Q_OBJECT

private slots:
    void systemForm_data();
    void systemForm();
    void peerOfAcceptedCaller_data();
    void peerOfAcceptedCaller();
};

void TestSocketAddress::systemForm_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("family");
    QTest::addColumn<QByteArray>("written"); // as inet_pton reads it, without the scope
    QTest::addColumn<quint32>("scope");

    QTest::newRow("ipv4") << u"192.0.2.7"_s << int(AF_INET) << "192.0.2.7"_ba << 0u;
    QTest::newRow("ipv6") << u"2001:db8::1"_s << int(AF_INET6) << "2001:db8::1"_ba << 0u;
    QTest::newRow("ipv4-mapped-stays-ipv6")
        << u"::ffff:192.0.2.7"_s << int(AF_INET6) << "::ffff:192.0.2.7"_ba << 0u;
    QTest::newRow("any-ipv6") << u"::"_s << int(AF_INET6) << "::"_ba << 0u;
    QTest::newRow("numeric-scope") << u"fe80::1%3"_s << int(AF_INET6) << "fe80::1"_ba << 3u;
    // The loopback interface is there in every network namespace.
    QTest::newRow("named-scope") << u"fe80::1%lo"_s << int(AF_INET6) << "fe80::1"_ba
                                 << quint32(if_nametoindex("lo"));
    QTest::newRow("unknown-interface")
        << u"fe80::1%nosuchif0"_s << int(AF_INET6) << "fe80::1"_ba << 0u;
}

void TestSocketAddress::systemForm()
{
    QFETCH(QString, address);
    QFETCH(int, family);
    QFETCH(QByteArray, written);
    QFETCH(quint32, scope);

    const QHostAddress host(address);
    QVERIFY(!host.isNull());
    sockaddr_storage storage;
    std::memset(&storage, 0xa5, sizeof storage); // what was there before must not show
    const socklen_t length = socketaddress::toSockaddr(host, 79, storage);
    QCOMPARE(int(storage.ss_family), family);
    if (family == AF_INET) {
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(&storage);
        QCOMPARE(length, socklen_t(sizeof(sockaddr_in)));
        QCOMPARE(ntohs(ipv4->sin_port), quint16(79));
        in_addr expected {};
        QCOMPARE(::inet_pton(AF_INET, written.constData(), &expected), 1);
        QCOMPARE(ipv4->sin_addr.s_addr, expected.s_addr);
        return;
    }
    const auto *ipv6 = reinterpret_cast<const sockaddr_in6 *>(&storage);
    QCOMPARE(length, socklen_t(sizeof(sockaddr_in6)));
    QCOMPARE(ntohs(ipv6->sin6_port), quint16(79));
    in6_addr expected {};
    QCOMPARE(::inet_pton(AF_INET6, written.constData(), &expected), 1);
    QVERIFY(std::memcmp(&ipv6->sin6_addr, &expected, sizeof expected) == 0);
    QCOMPARE(ipv6->sin6_scope_id, scope);
    QCOMPARE(ipv6->sin6_flowinfo, 0u);
    if (QByteArray(QTest::currentDataTag()) == "named-scope")
        QVERIFY(scope != 0); // a name must not fall back to no scope at all
}

void TestSocketAddress::peerOfAcceptedCaller_data()
{
    QTest::addColumn<bool>("dualStack"); // the listener takes IPv4 callers on an IPv6 socket
    QTest::addColumn<bool>("reset");     // the caller resets before anyone reads its address

    QTest::newRow("ipv4") << false << false;
    QTest::newRow("ipv4-on-dual-stack") << true << false;
    QTest::newRow("ipv4-reset") << false << true;
    QTest::newRow("ipv4-on-dual-stack-reset") << true << true;
}

// Callers wait accepted until a slot takes them; one that resets meanwhile is still counted and
// logged by its own address, not as nobody.
void TestSocketAddress::peerOfAcceptedCaller()
{
    QFETCH(bool, dualStack);
    QFETCH(bool, reset);

    const int listening = ::socket(dualStack ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(listening >= 0);
    const int off = 0;
    if (dualStack)
        ::setsockopt(listening, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_storage storage;
    socklen_t length = socketaddress::toSockaddr(
        QHostAddress(dualStack ? QHostAddress::AnyIPv6 : QHostAddress::LocalHost), 0, storage);
    QCOMPARE(::bind(listening, reinterpret_cast<sockaddr *>(&storage), length), 0);
    QCOMPARE(::listen(listening, 1), 0);
    length = sizeof storage;
    QCOMPARE(::getsockname(listening, reinterpret_cast<sockaddr *>(&storage), &length), 0);
    // The port sits at the same place in both families.
    const quint16 port = ntohs(reinterpret_cast<sockaddr_in *>(&storage)->sin_port);

    const int caller = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    length = socketaddress::toSockaddr(QHostAddress(QHostAddress::LocalHost), port, storage);
    QCOMPARE(::connect(caller, reinterpret_cast<sockaddr *>(&storage), length), 0);
    const int accepted = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
    QVERIFY(accepted >= 0);
    if (reset) {
        const linger abortive {1, 0};
        QCOMPARE(::setsockopt(caller, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive), 0);
        ::close(caller);
        pollfd hangUp {accepted, POLLIN, 0};
        QCOMPARE(::poll(&hangUp, 1, 5000), 1);
        sockaddr_storage ignored;
        socklen_t ignoredLength = sizeof ignored;
        QVERIFY(::getpeername(accepted, reinterpret_cast<sockaddr *>(&ignored), &ignoredLength)
                != 0); // what the fallback is for
    }

    QCOMPARE(socketaddress::peerOf(accepted), QHostAddress(QHostAddress::LocalHost));
    QCOMPARE(AddressGroup::ofPeer(accepted).toString(), u"127.0.0.1"_s);
    ::close(accepted);
    if (!reset)
        ::close(caller);
    ::close(listening);
}

QTEST_GUILESS_MAIN(TestSocketAddress)
#include "tst_socketaddress.moc"
