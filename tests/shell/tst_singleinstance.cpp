#include "shell/fingerrequest.h"
#include "shell/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

using namespace std::chrono_literals;
using Outcome = SingleInstance::Outcome;

namespace {

// The running copy, in a thread of its own so that a second start in the test's thread can
// block on it just as a second process would.
class RunningCopy
{
public:
    explicit RunningCopy(const QString &folder,
                         SingleInstance::QueryTaker taker = SingleInstance::QueryTaker())
        : instance(new SingleInstance(folder))
    {
        instance->setQueryTaker(std::move(taker));
        QObject::connect(instance, &SingleInstance::queryHandedOver, &receiver,
                         [this](const QString &query) { handed << query; });
        instance->moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            instance, [this] { outcome = instance->start(QString()); },
            Qt::BlockingQueuedConnection);
    }

    ~RunningCopy()
    {
        QMetaObject::invokeMethod(
            instance, [this] { delete instance; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    Outcome outcome = Outcome::Alone;
    QStringList handed;

private:
    QObject receiver;
    QThread thread;
    SingleInstance *instance;
};

// What a copy that crashed leaves behind: a lock file nobody holds and a socket file nobody
// listens on.
void leaveCrashedCopyFiles(const QString &folder)
{
    QFile lock(QDir(folder).filePath(QStringLiteral("finger-wumble.lock")));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write("12345\n");

    const QByteArray path = QFile::encodeName(QDir(folder).filePath("finger-wumble.socket"));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(socket);
    QVERIFY(QFileInfo::exists(QFile::decodeName(path)));
}

// In a child process that takes another user's id: tries to hand a query over the socket.
// Exits 0 when the running copy took it, 1 when it refused, 2 when the socket was unreachable.
int handOverAsOtherUser(const QByteArray &socketPath)
{
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
        if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            _exit(2);
        const char request[] = "finger intruder@example.org\n";
        if (::write(socket, request, sizeof request - 1) < 0)
            _exit(1);
        char answer[3] = {};
        _exit(::read(socket, answer, 3) == 3 && std::memcmp(answer, "ok\n", 3) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void firstStartServesOnAPrivateSocket();
    void secondStartHandsItsQueryOver_data();
    void secondStartHandsItsQueryOver();
    void queryIsRefusedWholeByTheRunningCopy_data();
    void queryIsRefusedWholeByTheRunningCopy();
    void linesThatAreNoRequestAreRefused_data();
    void linesThatAreNoRequestAreRefused();
    void crashedCopyLeavesNothingThatBlocks();
    void silentRunningCopyIsReported();
    void noPrivateFolderRunsAlone();
    void otherUsersCannotHandOver();
};

void TestSingleInstance::firstStartServesOnAPrivateSocket()
{
    QTemporaryDir folder;
    SingleInstance instance(folder.path());
    QCOMPARE(instance.start(QStringLiteral("bob@example.org")), Outcome::Serving);

    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(instance.socketPath()).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_uid, geteuid());
    QCOMPARE(info.st_mode & 077, 0u);

    instance.stopServing();
    QVERIFY(!QFileInfo::exists(instance.socketPath()));
}

void TestSingleInstance::secondStartHandsItsQueryOver_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("query") << "/W bob@example.org";
    QTest::newRow("link") << "finger://example.org/b%C3%B6b";
    QTest::newRow("only-show-the-window") << "";
}

void TestSingleInstance::secondStartHandsItsQueryOver()
{
    QFETCH(QString, query);
    QTemporaryDir folder;
    RunningCopy first(folder.path());
    QCOMPARE(first.outcome, Outcome::Serving);

    SingleInstance second(folder.path());
    QCOMPARE(second.start(query), Outcome::HandedOver);
    QTRY_COMPARE(first.handed, QStringList {query});
}

// clang-format off
void TestSingleInstance::queryIsRefusedWholeByTheRunningCopy_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("taker"); // what the window says of the query: why it refuses it
    QTest::addColumn<QString>("reason");

    // Past what the running copy reads in one line, and past what a query may be: never cut.
    QTest::newRow("longer-than-a-line") << QString(66000, u'a') + "@127.0.0.1" << "" << "65536";
    QTest::newRow("line-too-long-in-utf8") << QString(35000, u'ö') + "@h" << "" << "65536";
    QTest::newRow("query-too-long-in-utf8") << QString(9000, u'ö') + "@h" << "" << "16384";
    QTest::newRow("just-too-long") << QString(LongestQuery, u'a') + "@h" << "" << "16384";
    QTest::newRow("no-query") << "bob@" << "" << "names no host";
    QTest::newRow("window-refuses") << "bob@example.org" << "full" << "full";
    QTest::newRow("reason-in-caret-notation") << "bob@example.org" << "a\x1b]0;x\ab"
                                              << "a^[]0;x^Gb";
}
// clang-format on

void TestSingleInstance::queryIsRefusedWholeByTheRunningCopy()
{
    QFETCH(QString, query);
    QFETCH(QString, taker);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    QStringList asked;
    RunningCopy first(folder.path(), [&](const QString &handed) {
        asked << handed;
        return taker;
    });
    QCOMPARE(first.outcome, Outcome::Serving);

    SingleInstance second(folder.path());
    QCOMPARE(second.start(query, 5s), Outcome::Refused);
    QVERIFY2(second.errorString().contains(reason), qPrintable(second.errorString().left(200)));
    QCOMPARE(asked, taker.isEmpty() ? QStringList() : QStringList {query});
    QCOMPARE(first.handed, QStringList());
}

void TestSingleInstance::linesThatAreNoRequestAreRefused_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("unknown") << QByteArray("hello\n");
    QTest::newRow("empty-query") << QByteArray("finger \n");
    QTest::newRow("line-past-64-KiB") << QByteArray("finger ") + QByteArray(70000, 'a') + "\n";
    QTest::newRow("no-line-end-past-64-KiB") << QByteArray("finger ") + QByteArray(70000, 'a');
}

// As an older or a foreign caller might send them, straight on the socket.
void TestSingleInstance::linesThatAreNoRequestAreRefused()
{
    QFETCH(QByteArray, request);
    QTemporaryDir folder;
    RunningCopy first(folder.path());
    QCOMPARE(first.outcome, Outcome::Serving);

    QLocalSocket caller;
    caller.connectToServer(folder.filePath(QStringLiteral("finger-wumble.socket")));
    QVERIFY(caller.waitForConnected(5000));
    caller.write(request);
    QByteArray answer;
    while (!answer.contains('\n') && caller.waitForReadyRead(5000))
        answer += caller.readAll();
    QVERIFY2(answer.startsWith("refused ") && answer.endsWith('\n'), answer.constData());
    QCOMPARE(answer.count('\n'), 1);
    QCOMPARE(first.handed, QStringList());
}

void TestSingleInstance::crashedCopyLeavesNothingThatBlocks()
{
    QTemporaryDir folder;
    leaveCrashedCopyFiles(folder.path());
    if (QTest::currentTestFailed())
        return;

    RunningCopy next(folder.path());
    QCOMPARE(next.outcome, Outcome::Serving);
    SingleInstance later(folder.path());
    QCOMPARE(later.start(QStringLiteral("bob@example.org")), Outcome::HandedOver);
    QTRY_COMPARE(next.handed, QStringList {QStringLiteral("bob@example.org")});
}

void TestSingleInstance::silentRunningCopyIsReported()
{
    // A copy that holds the lock and never listens, as one hung in its start-up would.
    QTemporaryDir folder;
    const QByteArray lockPath = QFile::encodeName(folder.filePath("finger-wumble.lock"));
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(lock >= 0);
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);

    SingleInstance second(folder.path());
    QCOMPARE(second.start(QStringLiteral("bob@example.org"), 300ms), Outcome::NoAnswer);
    QVERIFY(!second.errorString().isEmpty());
    ::close(lock);
}

void TestSingleInstance::noPrivateFolderRunsAlone()
{
    SingleInstance instance {QString()};
    QCOMPARE(instance.start(QString()), Outcome::Alone);
    QVERIFY(!instance.errorString().isEmpty());
}

void TestSingleInstance::otherUsersCannotHandOver()
{
    if (geteuid() != 0)
        QSKIP("needs root, to act as another user");
    QTemporaryDir folder;
    RunningCopy first(folder.path());
    QCOMPARE(first.outcome, Outcome::Serving);
    const QByteArray socketPath = QFile::encodeName(folder.filePath("finger-wumble.socket"));

    // The private folder keeps other users away from the socket...
    QCOMPARE(handOverAsOtherUser(socketPath), 2);
    // ...and were it opened up, the running copy would still refuse them.
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner
                                                     | QFile::ExeOwner | QFile::ExeOther));
    QCOMPARE(::chmod(socketPath.constData(), 0777), 0);
    QCOMPARE(handOverAsOtherUser(socketPath), 1);

    SingleInstance same(folder.path());
    QCOMPARE(same.start(QStringLiteral("bob@example.org")), Outcome::HandedOver);
    QTRY_COMPARE(first.handed, QStringList {QStringLiteral("bob@example.org")});
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
