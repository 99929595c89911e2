#include "platform/listenersetup.h"
#include "platform/listeningsocket.h"
#include "platform/porthelper.h"

#include "privatenetwork.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <linux/capability.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

// The port helper hands the finger port's listening socket to a program the system refuses
// that port. These tests need root, in a network namespace of their own, where port 79 is free
// and the system refuses it to anyone without the capability; elsewhere they are skipped.
class TestPortHelper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void helperSocketHasTheProgramsOptions();
    void listenerTakesThePortFromTheHelper();
    void helperFailureIsSaid_data();
    void helperFailureIsSaid();
    void portInUseIsNotTheHelpersToSolve();
    void nothingHandedOverIsAFailure_data();
    void nothingHandedOverIsAFailure();
};

namespace {

QString privateNetworkProblem;

QString builtHelper()
{
    return QStringLiteral(FW_BUILT_PORT_HELPER);
}

struct SocketOptions
{
    int family = 0;
    int reuseAddress = -1;
    int v6Only = -1;
    int accepting = 0;
    quint32 backlog = 0;
    quint16 port = 0;
};

SocketOptions readOptions(int descriptor)
{
    SocketOptions options;
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getsockname(descriptor, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return options;
    options.family = address.ss_family;
    options.port =
        ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port
                                            : reinterpret_cast<sockaddr_in *>(&address)->sin_port);
    socklen_t size = sizeof(int);
    ::getsockopt(descriptor, SOL_SOCKET, SO_REUSEADDR, &options.reuseAddress, &size);
    size = sizeof(int);
    ::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &options.accepting, &size);
    if (options.family == AF_INET6) {
        size = sizeof(int);
        ::getsockopt(descriptor, IPPROTO_IPV6, IPV6_V6ONLY, &options.v6Only, &size);
    }
    // For a listening socket the system reports its backlog as tcpi_sacked.
    tcp_info info {};
    socklen_t infoSize = sizeof info;
    if (::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &infoSize) == 0)
        options.backlog = info.tcpi_sacked;
    return options;
}

// Takes the capability to bind low ports out of this thread's effective set, as a normal
// user lacks it; the helper, started by root, has it again.
class WithoutLowPorts
{
public:
    WithoutLowPorts() { change(false); }
    ~WithoutLowPorts() { change(true); }
    WithoutLowPorts(const WithoutLowPorts &) = delete;
    WithoutLowPorts &operator=(const WithoutLowPorts &) = delete;

private:
    static void change(bool allowed)
    {
        __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            qFatal("capget failed");
        const unsigned bit = 1u << CAP_NET_BIND_SERVICE;
        data[0].effective = allowed ? data[0].effective | bit : data[0].effective & ~bit;
        if (::syscall(SYS_capset, &header, data) != 0)
            qFatal("capset failed");
    }
};

bool connectsTo(const QHostAddress &address, quint16 port)
{
    QTcpSocket caller;
    caller.connectToHost(address, port);
    return caller.waitForConnected(2000);
}

} // namespace

void TestPortHelper::initTestCase()
{
    if (!privateNetworkProblem.isEmpty())
        QSKIP(qPrintable(privateNetworkProblem));
    QVERIFY2(QFile::exists(builtHelper()), qPrintable(builtHelper()));
}

void TestPortHelper::helperSocketHasTheProgramsOptions()
{
    const PortHelperAnswer answer =
        askPortHelper(builtHelper().toStdString(), std::chrono::milliseconds(5000));
    QCOMPARE(int(answer.outcome), int(PortHelperAnswer::Outcome::Listening));
    const SocketOptions handed = readOptions(answer.descriptor);

    // The program's own listener on another port, for comparison.
    ListeningSocket own;
    QVERIFY2(own.listen(QHostAddress::Any, 7979), qPrintable(own.errorString()));
    int error = 0;
    const int ownDescriptor = listenersetup::listenOnAnyAddress(7980, &error);
    QVERIFY(ownDescriptor >= 0);
    const SocketOptions expected = readOptions(ownDescriptor);
    ::close(ownDescriptor);

    QCOMPARE(handed.port, quint16(79));
    QCOMPARE(handed.family, AF_INET6);
    QCOMPARE(handed.family, expected.family);
    QCOMPARE(handed.v6Only, 0);
    QCOMPARE(handed.v6Only, expected.v6Only);
    QCOMPARE(handed.reuseAddress, 1);
    QCOMPARE(handed.reuseAddress, expected.reuseAddress);
    QCOMPARE(handed.accepting, 1);
    QCOMPARE(handed.backlog, quint32(listenersetup::Backlog));
    QCOMPARE(handed.backlog, expected.backlog);
    // Close-on-exec, so that nothing the program starts inherits the port.
    QVERIFY(::fcntl(answer.descriptor, F_GETFD) & FD_CLOEXEC);

    // Both families reach the one dual-stack socket.
    QVERIFY(connectsTo(QHostAddress::LocalHost, 79));
    QVERIFY(connectsTo(QHostAddress::LocalHostIPv6, 79));
    ::close(answer.descriptor);
}

void TestPortHelper::listenerTakesThePortFromTheHelper()
{
    ListeningSocket listener;
    listener.setPortHelper(builtHelper());
    {
        const WithoutLowPorts normalUser;
        QVERIFY2(listener.listen(QHostAddress::Any, 79), qPrintable(listener.errorString()));
    }
    QVERIFY(listener.isListening());
    QCOMPARE(listener.localPort(), quint16(79));
    QSignalSpy waiting(&listener, &ListeningSocket::callerWaiting);
    QTcpSocket caller;
    caller.connectToHost(QHostAddress::LocalHost, 79);
    QVERIFY(waiting.wait(2000));
}

void TestPortHelper::helperFailureIsSaid_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("expected");

    const QString refused = QStringLiteral("The address is protected");
    QTest::newRow("none asked") << QString() << refused;
    QTest::newRow("not installed")
        << QStringLiteral("/nonexistent/finger-wumble-port79")
        << refused
               + QStringLiteral(
                   ", and the port helper /nonexistent/finger-wumble-port79 is not installed");
    QTest::newRow("ends without a socket")
        << QStringLiteral("/bin/false")
        << refused + QStringLiteral(", and the port helper /bin/false gave no listening socket");
    QTest::newRow("not a program")
        << QStringLiteral("@data")
        << refused + QStringLiteral(", and the port helper @data could not run: Permission denied");
}

void TestPortHelper::helperFailureIsSaid()
{
    QFETCH(QString, helper);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    if (helper == QLatin1String("@data")) {
        // A file that is there but may not be run.
        helper = dir.filePath(QStringLiteral("helper"));
        QFile file(helper);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        expected.replace(QLatin1String("@data"), helper);
    }
    ListeningSocket listener;
    listener.setPortHelper(helper);
    const WithoutLowPorts normalUser;
    QVERIFY(!listener.listen(QHostAddress::Any, 79));
    QCOMPARE(listener.errorString(), expected);
    QVERIFY(!listener.isListening());
}

void TestPortHelper::portInUseIsNotTheHelpersToSolve()
{
    ListeningSocket occupant;
    QVERIFY(occupant.listen(QHostAddress::Any, 79));

    // The helper itself says why it could not listen.
    const PortHelperAnswer answer =
        askPortHelper(builtHelper().toStdString(), std::chrono::milliseconds(5000));
    QCOMPARE(int(answer.outcome), int(PortHelperAnswer::Outcome::CouldNotBind));
    QCOMPARE(answer.error, EADDRINUSE);
    QCOMPARE(QString::fromStdString(portHelperFailureText("Refused", "/h", answer)),
             QStringLiteral("Refused, and the port helper could not listen either: "
                            "The bound address is already in use"));

    // A port in use is not a matter of privilege, so the helper is not asked at all.
    ListeningSocket second;
    second.setPortHelper(QStringLiteral("/nonexistent/helper"));
    QVERIFY(!second.listen(QHostAddress::Any, 79));
    QCOMPARE(second.errorString(), QStringLiteral("The bound address is already in use"));
    QVERIFY(second.failure().mayComeFree());

    // A normal user learns that the port is in use from the helper: that is worth waiting for.
    ListeningSocket normal;
    normal.setPortHelper(builtHelper());
    {
        const WithoutLowPorts normalUser;
        QVERIFY(!normal.listen(QHostAddress::Any, 79));
    }
    QVERIFY2(normal.failure().mayComeFree(), qPrintable(normal.errorString()));
}

// Only a socket pair's end can take a descriptor: given anything else as its standard input,
// the helper binds nothing and ends with a failure, whatever it could write there.
void TestPortHelper::nothingHandedOverIsAFailure_data()
{
    QTest::addColumn<QString>("input");
    QTest::newRow("tcp-connection") << "tcp";
    QTest::newRow("connected-udp") << "udp";
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("null-device") << "null";
}

void TestPortHelper::nothingHandedOverIsAFailure()
{
    QFETCH(QString, input);
    int given = -1;
    int other = -1; // the far end, kept open while the helper runs
    if (input == QLatin1String("tcp") || input == QLatin1String("udp")) {
        const int type = input == QLatin1String("tcp") ? SOCK_STREAM : SOCK_DGRAM;
        other = ::socket(AF_INET, type, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(::bind(other, reinterpret_cast<sockaddr *>(&address), length) == 0);
        QVERIFY(::getsockname(other, reinterpret_cast<sockaddr *>(&address), &length) == 0);
        if (type == SOCK_STREAM)
            QVERIFY(::listen(other, 1) == 0);
        given = ::socket(AF_INET, type, 0);
        QVERIFY(::connect(given, reinterpret_cast<sockaddr *>(&address), length) == 0);
    } else if (input == QLatin1String("pipe")) {
        int ends[2];
        QVERIFY(::pipe(ends) == 0);
        given = ends[1];
        other = ends[0];
    } else {
        given = ::open("/dev/null", O_RDWR);
    }
    QVERIFY(given >= 0);

    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        ::dup2(given, STDIN_FILENO);
        ::execl(FW_BUILT_PORT_HELPER, FW_BUILT_PORT_HELPER, nullptr);
        ::_exit(127);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    ::close(given);
    if (other >= 0)
        ::close(other);
    QVERIFY(WIFEXITED(status));
    QVERIFY2(WEXITSTATUS(status) != 0, "the helper said it handed a socket over");
    QVERIFY(WEXITSTATUS(status) != 127);
}

int main(int argc, char *argv[])
{
    // The namespace must be entered before any thread starts.
    if (::geteuid() != 0) {
        privateNetworkProblem = QStringLiteral("needs root, for a network namespace of its own");
    } else {
        std::string why;
        if (!enterPrivateNetwork(&why))
            privateNetworkProblem = QString::fromStdString(why);
    }
    QCoreApplication app(argc, argv);
    TestPortHelper test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_porthelper.moc"
