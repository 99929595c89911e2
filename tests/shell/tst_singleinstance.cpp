/*
 * Checks how several starts of the program share one folder: the first serves on a socket there,
 * and a later one hands its query to it and reports what came of that. Where a second start has to
 * block on the answer, the first runs in a RunningCopy with its own thread. Where the exact bytes
 * matter, a plain socket takes the caller's part and the test's own event loop drives the running
 * copy. Other cases prepare the folder by hand, with stale files or a held lock, or call from a
 * child process under another user's id.
 */
#include "shell/singleinstance.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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

#include <cerrno>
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
    // Moves the instance to the worker thread before starting it there, so that what start creates
    // belongs to the thread that will serve it. The blocking call returns only once outcome is
    // set, so the test can read it without a lock.
    explicit RunningCopy(const QString &folder) : instance(new SingleInstance(folder))
    {
        // The receiver stays in the test's thread, so a signal emitted in the worker is queued and
        // handed changes only in the test's thread. It fills only while that thread processes
        // events, which is why the tests read it with QTRY_COMPARE.
        QObject::connect(instance, &SingleInstance::queryHandedOver, &receiver,
                         [this](const QString &query) { handed << query; });
        instance->moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            instance, [this] { outcome = instance->start(QString()); },
            Qt::BlockingQueuedConnection);
    }

    // The instance is deleted in the thread it lives in, while that thread's event loop still runs
    // to take the call. Only then is the thread stopped and waited for, because a QThread must not
    // be destroyed while running.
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
    // The address starts zeroed and the last byte is never copied to, so the path stays
    // terminated.
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(socket);
    // Closing a bound Unix socket leaves its file in place, which is just the leftover wanted
    // here.
    QVERIFY(QFileInfo::exists(QFile::decodeName(path)));
}

// In a child process that takes another user's id: tries to hand a query over the socket.
// Exits 0 when the running copy took it, 1 when it refused, 2 when the socket was unreachable.
int handOverAsOtherUser(const QByteArray &socketPath)
{
    // The child gets only the forking thread. The running copy's thread goes on in the parent and
    // can answer while waitpid blocks the test.
    const pid_t child = fork();
    if (child == 0) {
        // The group has to change first, since after setuid the process no longer has the right to
        // change it. Exit code 3 keeps a failed switch from passing for a refusal. The child
        // leaves through _exit, so it does not run the exit handlers or flush the buffers it
        // inherited from the test.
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
        // Anything but a full "ok\n" in one read counts as refused, including a connection closed
        // without an answer.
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
    void runningCopyReadsOneLine_data();
    void runningCopyReadsOneLine();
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
    // No permission bit may be set for the group or for others.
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
    // The row with the empty query expects a list holding one empty string, not an empty list: the
    // running copy must still be told to show its window.
    QTRY_COMPARE(first.handed, QStringList {query});
}

void TestSingleInstance::runningCopyReadsOneLine_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("handed");
    QTest::addColumn<QByteArray>("answer");
    const QByteArray ok = "ok\n";
    QTest::newRow("finger") << QByteArray("finger bob@example.org\n")
                            << QStringList {"bob@example.org"} << ok;
    QTest::newRow("show") << QByteArray("show\n") << QStringList {""} << ok;
    QTest::newRow("only-the-first-line")
        << QByteArray("show\nfinger bob@example.org\n") << QStringList {""} << ok;
    // The command needs a query after it, and an empty one is not taken as "show". An empty answer
    // in this table means that the connection closes without a byte sent.
    QTest::newRow("empty-query") << QByteArray("finger \n") << QStringList() << QByteArray();
    QTest::newRow("unknown-command") << QByteArray("SHOW\n") << QStringList() << QByteArray();
    QTest::newRow("no-line-end") << QByteArray("finger bob") << QStringList() << QByteArray();
    // Longer than any request, in one piece with its line end: refused, not handed on cut.
    QTest::newRow("line-longer-than-any-request") << "finger " + QByteArray(65 * 1024, 'a') + "\n"
                                                  << QStringList() << QByteArray();
}

// What the running copy makes of the bytes a caller sends. The caller's side is a plain socket,
// so that any bytes can be sent, not only what a second start sends; they are all there before
// the running copy reads, as when a caller is quick.
void TestSingleInstance::runningCopyReadsOneLine()
{
    QFETCH(QByteArray, message);
    QFETCH(QStringList, handed);
    QFETCH(QByteArray, answer);
    QTemporaryDir folder;
    SingleInstance running(folder.path());
    // This copy lives in the test's own thread, so it reads nothing until the loop below processes
    // events. The bytes can thus all be sent first.
    QCOMPARE(running.start(QString()), Outcome::Serving);
    QSignalSpy queries(&running, &SingleInstance::queryHandedOver);

    const int caller = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(caller >= 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray socketPath = QFile::encodeName(running.socketPath());
    std::memcpy(address.sun_path, socketPath.constData(), size_t(socketPath.size()));
    QCOMPARE(::connect(caller, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
    // The send has to fit in the socket's buffer, because the reader cannot run while it blocks.
    // The longest row is 7 + 65 * 1024 + 1 = 66568 bytes. Shutting down the sending side
    // afterwards gives the row without a line end an end of input.
    QCOMPARE(::send(caller, message.constData(), size_t(message.size()), MSG_NOSIGNAL),
             ssize_t(message.size()));
    ::shutdown(caller, SHUT_WR);

    QByteArray received;
    const QDeadlineTimer deadline(5s);
    for (;;) {
        QCoreApplication::processEvents();
        char buffer[256];
        // The call must not wait, or the running copy would never get its turn in processEvents.
        // EAGAIN means nothing has come yet and the loop goes round again; a closed connection,
        // another error or the deadline ends it.
        const ssize_t count = ::recv(caller, buffer, sizeof buffer, MSG_DONTWAIT);
        if (count > 0)
            received.append(buffer, count);
        else if (count == 0 || errno != EAGAIN || deadline.hasExpired())
            break;
    }
    ::close(caller);
    QVERIFY(!deadline.hasExpired());
    QCOMPARE(received, answer);
    QStringList got;
    // There is no further waiting here, so the signal has to be emitted by the time the caller
    // sees the connection close.
    for (const QList<QVariant> &arguments : std::as_const(queries))
        got << arguments.at(0).toString();
    QCOMPARE(got, handed);
}

void TestSingleInstance::crashedCopyLeavesNothingThatBlocks()
{
    QTemporaryDir folder;
    leaveCrashedCopyFiles(folder.path());
    // A failed check in the helper returns only from the helper, so the test has to stop itself.
    if (QTest::currentTestFailed())
        return;

    RunningCopy next(folder.path());
    QCOMPARE(next.outcome, Outcome::Serving);
    SingleInstance later(folder.path());
    // A third start that gets through shows that the new copy really listens, and not only that it
    // took over the lock.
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
    // An flock lock belongs to the open file, not to the process, so this one conflicts with a
    // lock tried through another open even within this test.
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);

    SingleInstance second(folder.path());
    QCOMPARE(second.start(QStringLiteral("bob@example.org"), 300ms), Outcome::NoAnswer);
    QVERIFY(!second.errorString().isEmpty());
    ::close(lock);
}

void TestSingleInstance::noPrivateFolderRunsAlone()
{
    // The braces matter: with round brackets the line would declare a function.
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
    // Others need search permission on the folder, given above, and write permission on the socket
    // before connect can succeed. With both in place, only the running copy's own check can refuse
    // the child.
    QCOMPARE(::chmod(socketPath.constData(), 0777), 0);
    QCOMPARE(handOverAsOtherUser(socketPath), 1);

    SingleInstance same(folder.path());
    QCOMPARE(same.start(QStringLiteral("bob@example.org")), Outcome::HandedOver);
    // The exact list also proves that the other user's query was not handed on.
    QTRY_COMPARE(first.handed, QStringList {QStringLiteral("bob@example.org")});
}

// The queued calls and socket events need a QCoreApplication, but no GUI.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
