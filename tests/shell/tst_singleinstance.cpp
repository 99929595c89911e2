/*
 * Checks how a second start of the program finds the first one through a lock file and a Unix
 * socket in a common folder, and hands its query over or learns why it cannot. A RunningCopy
 * serves in its own thread while another SingleInstance starts in the test's thread; raw sockets
 * play callers and copies of other kinds. On the wire a caller sends "finger" and a query, or
 * "show", then perhaps a "token" line, and reads one line back: "ok", or "refused" with a reason.
 * The later tests spoil the folder, its mode or its owner and expect start() to refuse.
 */
#include "client/fingerrequest.h"
#include "shell/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using Outcome = SingleInstance::Outcome;

namespace {

// The running copy, in a thread of its own so that a second start in the test's thread can
// block on it just as a second process would.
class RunningCopy
{
public:
    // Sets the instance up while it still belongs to the calling thread, then moves it and calls
    // start() in its new thread. That call blocks until start() has returned, so `outcome` can be
    // read as soon as the constructor is done, and a second start finds the copy already serving.
    explicit RunningCopy(const QString &folder,
                         SingleInstance::QueryTaker taker = SingleInstance::QueryTaker())
        : instance(new SingleInstance(folder))
    {
        instance->setQueryTaker(std::move(taker));
        // The receiver stays in the thread that made the copy, so the signal is queued and the
        // lambda runs in the test's event loop. The lists therefore need no lock, but they fill
        // only while that loop runs: hence QTRY_COMPARE on them.
        QObject::connect(instance, &SingleInstance::queryHandedOver, &receiver,
                         [this](const QString &query, const QByteArray &token) {
                             handed << query;
                             tokens << token;
                         });
        QObject::connect(instance, &SingleInstance::activationTokenHandedOver, &receiver,
                         [this](const QByteArray &token) { lateTokens << token; });
        instance->moveToThread(&thread);
        thread.start();
        QMetaObject::invokeMethod(
            instance, [this] { outcome = instance->start(QString()); },
            Qt::BlockingQueuedConnection);
    }

    // The instance is deleted in its own thread, as its sockets must not be torn down from
    // another. The call blocks, so that the deletion is over before the event loop that runs it is
    // told to quit.
    ~RunningCopy()
    {
        QMetaObject::invokeMethod(
            instance, [this] { delete instance; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }

    Outcome outcome = Outcome::Alone;
    // One entry for each query handed over; an empty string stands for a start that only shows the
    // window.
    QStringList handed;
    QByteArrayList tokens;     // the token that came with each query handed over
    QByteArrayList lateTokens; // tokens that came after their query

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
    // No flock() is taken, so the file has content and an owner but locks nobody out.
    lock.write("12345\n");

    const QByteArray path = QFile::encodeName(QDir(folder).filePath("finger-wumble.socket"));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    // bind() makes the socket file, and close() does not remove it. A later connect() finds the
    // file and is refused, and a later bind() to the same path fails until the file is gone.
    QCOMPARE(::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    ::close(socket);
    QVERIFY(QFileInfo::exists(QFile::decodeName(path)));
}

// In a child process that takes another user's id: tries to hand a query over the socket.
// Exits 0 when the running copy took it, 1 when it refused, 2 when the socket was unreachable.
int handOverAsOtherUser(const QByteArray &socketPath)
{
    // The child has only the forking thread, not the running copy's. It keeps to plain system
    // calls and leaves by _exit(), so that it neither flushes the test's output a second time nor
    // runs its exit handlers.
    const pid_t child = fork();
    if (child == 0) {
        // The group goes first: once the user id is given up, the process may no longer change its
        // group. Exit code 3 tells that the change of identity failed, so that it is not mistaken
        // for a refusal.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socketPath.constData(), sizeof address.sun_path - 1);
        if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            _exit(2);
        // The size less one leaves out the closing zero, which is no part of the request.
        const char request[] = "finger intruder@example.org\n";
        if (::write(socket, request, sizeof request - 1) < 0)
            _exit(1);
        // Three bytes settle it: "ok\n" is a yes, "ref" from a refusal is not, nor is a connection
        // closed without an answer.
        char answer[3] = {};
        _exit(::read(socket, answer, 3) == 3 && std::memcmp(answer, "ok\n", 3) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // -1 stands for a child that a signal ended; it equals none of the codes the test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A caller on the socket that writes what it is told, when it is told, as another version of the
// program or a stranger might.
class RawCaller
{
public:
    // A connection that fails is only noted in `connected`; the test asserts on it, as a QVERIFY
    // in here would return from the constructor alone.
    explicit RawCaller(const QString &path) : fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        // One byte less than the field, in an address set to zero, keeps the closing zero in
        // place.
        std::strncpy(address.sun_path, name.constData(), sizeof address.sun_path - 1);
        connected = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawCaller() { ::close(fd); }

    bool connected = false;

    bool write(const QByteArray &bytes)
    {
        // Without MSG_NOSIGNAL a write to a closed connection would end the whole test by SIGPIPE;
        // here it gives false, as does a write that took only some of the bytes.
        return ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // What arrives until a line end, the end of the connection or five seconds of silence.
    QByteArray readLine() { return readUntil(true); }
    // Closes the writing half, as a caller that has said all it has to say, and reads the rest.
    QByteArray finish()
    {
        ::shutdown(fd, SHUT_WR);
        return readUntil(false);
    }

private:
    // Reads byte by byte so that nothing past the line end is taken: what follows stays for
    // finish() to find. With `lineEnd` false, line ends are read over and only the end of the
    // connection or the silence stops it.
    QByteArray readUntil(bool lineEnd)
    {
        QByteArray read;
        while (!(lineEnd && read.endsWith('\n'))) {
            pollfd wait {fd, POLLIN, 0};
            // The five seconds count anew for each byte. A timeout or an error returns what has
            // come so far, so a silent peer shows as a short answer and not as a test that hangs.
            if (::poll(&wait, 1, 5000) <= 0)
                break;
            char byte = 0;
            if (::recv(fd, &byte, 1, 0) <= 0)
                break;
            read += byte;
        }
        return read;
    }

    int fd;
};

// A running copy from before the token line: it reads the request line and no further, answers
// "ok" and closes. `readWhole`: it reads the whole first write, as Qt's socket does; otherwise
// a byte at a time up to the line end, leaving the token line unread, as a plain read would.
class OlderRunningCopy
{
public:
    // The lock is taken and the socket listens before the thread starts, so a second start may
    // follow at once; its connection waits in the queue until accept() takes it. The two flags
    // tell the test whether both worked.
    OlderRunningCopy(const QString &folder, bool readWhole)
    {
        const QByteArray lockPath = QFile::encodeName(QDir(folder).filePath("finger-wumble.lock"));
        // The descriptor stays open for the object's whole life, as the lock goes with it.
        lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        locked = lock >= 0 && ::flock(lock, LOCK_EX | LOCK_NB) == 0;
        const QByteArray path = QFile::encodeName(QDir(folder).filePath("finger-wumble.socket"));
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        listening = ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
                    && ::listen(listener, 1) == 0;
        copy = std::thread([this, readWhole] {
            const int caller = ::accept(listener, nullptr, nullptr);
            char buffer[4096];
            if (readWhole) {
                const ssize_t count = ::read(caller, buffer, sizeof buffer);
                // A failed read gives -1, which QByteArray would take as a wish to measure the
                // buffer up to a zero byte; qMax makes it an empty request.
                request = QByteArray(buffer, int(qMax<ssize_t>(count, 0)));
            } else {
                // Stopping at the first line end leaves the token line in the socket, and it is
                // still there when the connection is closed.
                while (!request.endsWith('\n') && ::read(caller, buffer, 1) == 1)
                    request += buffer[0];
            }
            [[maybe_unused]] const ssize_t written = ::write(caller, "ok\n", 3);
            ::close(caller);
        });
    }
    ~OlderRunningCopy()
    {
        // The thread ends only after it has had a caller, so something must connect before this
        // object goes. The listener is closed after the join because accept() uses it.
        copy.join();
        ::close(listener);
        ::close(lock);
    }

    bool locked = false;
    bool listening = false;
    QByteArray request; // what it read, once the second start has its answer

private:
    int lock = -1;
    int listener = -1;
    std::thread copy;
};

} // namespace

// A slot whose name has a twin ending in _data runs once for each row the twin adds. Each run
// makes its own temporary folder, so no lock or socket passes from one row to the next.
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
    void tokenLineAfterTheRequest_data();
    void tokenLineAfterTheRequest();
    void tokenGoesToAnOlderCopyUnread_data();
    void tokenGoesToAnOlderCopyUnread();
    void foreignRefusalIsShownInCaretNotation();
    void crashedCopyLeavesNothingThatBlocks();
    void silentRunningCopyIsReported();
    void noSafeFolderRefusesToStart_data();
    void noSafeFolderRefusesToStart();
    void runtimeFolderFallsBackToOneFixedPath_data();
    void runtimeFolderFallsBackToOneFixedPath();
    void fallbackIsTheSameWhateverTheTemporaryFolder();
    void otherUsersCannotHandOver();
};

void TestSingleInstance::firstStartServesOnAPrivateSocket()
{
    QTemporaryDir folder;
    SingleInstance instance(folder.path());
    // The first start keeps its own query: with nobody to hand it to, it becomes the copy that
    // serves.
    QCOMPARE(instance.start(QStringLiteral("bob@example.org")), Outcome::Serving);

    // The word struct is needed, as stat is the name of a function too.
    struct stat info
    {
    };
    QCOMPARE(::stat(QFile::encodeName(instance.socketPath()).constData(), &info), 0);
    QVERIFY(S_ISSOCK(info.st_mode));
    QCOMPARE(info.st_uid, geteuid());
    // 077 picks the bits of group and others: 0600 leaves 0, while 0755 would leave 055.
    QCOMPARE(info.st_mode & 077, 0u);

    // An orderly end takes the socket file away, unlike the crash that a later test imitates.
    instance.stopServing();
    QVERIFY(!QFileInfo::exists(instance.socketPath()));
}

void TestSingleInstance::secondStartHandsItsQueryOver_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("token");  // the second start's launcher gave it
    QTest::addColumn<QByteArray>("handed"); // the running copy gets with the query
    const QByteArray gnome = "gnome-shell/Finger Wumble/2235-0-desk_TIME1337";
    QTest::newRow("query") << "/W bob@example.org" << QByteArray() << QByteArray();
    QTest::newRow("link") << "finger://example.org/b%C3%B6b" << QByteArray() << QByteArray();
    QTest::newRow("only-show-the-window") << "" << QByteArray() << QByteArray();
    QTest::newRow("query-with-token") << "bob@example.org" << gnome << gnome;
    QTest::newRow("show-with-token") << "" << gnome << gnome;
    // Not sent at all: a line end in it would make a request line of its own.
    QTest::newRow("token-with-a-line-end")
        << "bob@example.org" << QByteArray("t\nfinger evil@example.org") << QByteArray();
    // One byte past the 256 that the "longest" row further down shows to be accepted.
    QTest::newRow("token-too-long") << "bob@example.org" << QByteArray(257, 't') << QByteArray();
}

void TestSingleInstance::secondStartHandsItsQueryOver()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, handed);
    QTemporaryDir folder;
    RunningCopy first(folder.path());
    QCOMPARE(first.outcome, Outcome::Serving);

    // start() blocks this thread until the answer comes, which works only because the first copy
    // has a thread and an event loop of its own.
    SingleInstance second(folder.path());
    second.setActivationToken(token);
    QCOMPARE(second.start(query), Outcome::HandedOver);
    QTRY_COMPARE(first.handed, QStringList {query});
    // No waiting needed: the lambda that appended the query appended its token in the same call.
    QCOMPARE(first.tokens, QByteArrayList {handed});
    QCOMPARE(first.lateTokens, QByteArrayList());
}

// clang-format off
void TestSingleInstance::queryIsRefusedWholeByTheRunningCopy_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("taker"); // what the window says of the query: why it refuses it
    QTest::addColumn<QString>("reason");

    // Past what the running copy reads in one line, and past what a query may be: never cut.
    QTest::newRow("longer-than-a-line") << QString(66000, u'a') + "@127.0.0.1" << "" << "65536";
    // Lengths count in bytes: each ö takes two in UTF-8, so 35000 of them make 70000 and pass
    // 65536, though the characters alone would fit.
    QTest::newRow("line-too-long-in-utf8") << QString(35000, u'ö') + "@h" << "" << "65536";
    // 9000 times two bytes are 18000: past the 16384 a query may have, yet well within one line.
    // So this row meets the second limit and not the first.
    QTest::newRow("query-too-long-in-utf8") << QString(9000, u'ö') + "@h" << "" << "16384";
    // The "@h" puts the query two bytes over LongestQuery.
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
    // The taker answers with the reason for a refusal. The rows that leave it empty must be
    // refused by the running copy before the taker is asked.
    RunningCopy first(folder.path(), [&](const QString &handed, const QByteArray &) {
        asked << handed;
        return taker;
    });
    QCOMPARE(first.outcome, Outcome::Serving);

    SingleInstance second(folder.path());
    QCOMPARE(second.start(query, 5s), Outcome::Refused);
    QVERIFY2(second.errorString().contains(reason), qPrintable(second.errorString().left(200)));
    // Only a query that passed the copy's own checks reaches the taker, and then it comes whole
    // and once.
    QCOMPARE(asked, taker.isEmpty() ? QStringList() : QStringList {query});
    QCOMPARE(first.handed, QStringList());
}

void TestSingleInstance::linesThatAreNoRequestAreRefused_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("unknown") << QByteArray("hello\n");
    // "finger" with nothing after it is refused; a start without a query sends "show" instead.
    QTest::newRow("empty-query") << QByteArray("finger \n");
    QTest::newRow("line-past-64-KiB") << QByteArray("finger ") + QByteArray(70000, 'a') + "\n";
    // No line end ever comes, so the copy must refuse on the length alone and not wait for the
    // rest.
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
    // The answer may arrive in pieces, so they are gathered up to the line end; five seconds
    // without any end the loop, and the check below then fails with what has come.
    while (!answer.contains('\n') && caller.waitForReadyRead(5000))
        answer += caller.readAll();
    QVERIFY2(answer.startsWith("refused ") && answer.endsWith('\n'), answer.constData());
    // One line end in all: a refusal stays on its line, whatever the request held.
    QCOMPARE(answer.count('\n'), 1);
    QCOMPARE(first.handed, QStringList());
}

// clang-format off
void TestSingleInstance::tokenLineAfterTheRequest_data()
{
    QTest::addColumn<QByteArrayList>("writes"); // each written once the answer so far has come
    QTest::addColumn<QByteArray>("answer");     // all the caller reads, to the end
    QTest::addColumn<QStringList>("handed");
    QTest::addColumn<QByteArrayList>("tokens"); // with the query
    QTest::addColumn<QByteArray>("late");       // after it

    const QString bob = QStringLiteral("bob@example.org");
    const QByteArray finger = "finger bob@example.org\n";
    const QByteArray token = "kwin-4242-desk_TIME99";
    const QByteArray longest(256, 'x');
    // One query with an empty token, not an empty list: a token entry comes with each query handed
    // over, even when no token was taken.
    const QByteArrayList none {QByteArray()};
    // As a copy from before the token sends it, and reads "ok" alone.
    QTest::newRow("absent") << QByteArrayList {finger} << QByteArray("ok\n") << QStringList {bob}
                            << none << QByteArray();
    // Both lines in one write, so the token is there when the query is read and goes along with
    // it.
    QTest::newRow("present") << QByteArrayList {finger + "token " + token + "\n"}
                             << QByteArray("ok\n") << QStringList {bob}
                             << QByteArrayList {token} << QByteArray();
    QTest::newRow("with-show") << QByteArrayList {"show\ntoken " + token + "\n"}
                               << QByteArray("ok\n") << QStringList {QString()}
                               << QByteArrayList {token} << QByteArray();
    QTest::newRow("longest") << QByteArrayList {finger + "token " + longest + "\n"}
                             << QByteArray("ok\n") << QStringList {bob}
                             << QByteArrayList {longest} << QByteArray();
    // Dropped; the query runs all the same.
    QTest::newRow("too-long") << QByteArrayList {finger + "token " + longest + "x\n"}
                              << QByteArray("ok\n") << QStringList {bob} << none << QByteArray();
    // The copy must not wait for the end of an endless token line: the query is answered and runs,
    // and the token is dropped.
    QTest::newRow("too-long-without-end") << QByteArrayList {finger + "token " + QByteArray(9000, 'x')}
                                          << QByteArray("ok\n") << QStringList {bob} << none
                                          << QByteArray();
    QTest::newRow("empty") << QByteArrayList {finger + "token \n"} << QByteArray("ok\n")
                           << QStringList {bob} << none << QByteArray();
    QTest::newRow("escape") << QByteArrayList {finger + "token a\x1b]0;x\x07b\n"}
                            << QByteArray("ok\n") << QStringList {bob} << none << QByteArray();
    QTest::newRow("tab") << QByteArrayList {finger + "token a\tb\n"} << QByteArray("ok\n")
                         << QStringList {bob} << none << QByteArray();
    QTest::newRow("delete") << QByteArrayList {finger + "token a\x7f\n"} << QByteArray("ok\n")
                            << QStringList {bob} << none << QByteArray();
    // The two bytes are an ö in UTF-8; a token may hold printable ASCII only.
    QTest::newRow("not-ascii") << QByteArrayList {finger + "token \xc3\xb6\n"}
                               << QByteArray("ok\n") << QStringList {bob} << none << QByteArray();
    // The carriage return is not trimmed as part of the line end. It counts as a control character
    // and costs the token, though not the query.
    QTest::newRow("carriage-return") << QByteArrayList {finger + "token " + token + "\r\n"}
                                     << QByteArray("ok\n") << QStringList {bob} << none
                                     << QByteArray();
    QTest::newRow("other-second-line") << QByteArrayList {finger + "hello\n"} << QByteArray("ok\n")
                                       << QStringList {bob} << none << QByteArray();
    // The query does not wait for its token, which is taken as long as the caller stays.
    QTest::newRow("split-from-the-request")
        << QByteArrayList {finger, "token " + token + "\n"} << QByteArray("ok\n")
        << QStringList {bob} << none << token;
    // The first write ends in the middle of the word "token", so the query goes without one. The
    // two pieces must then be joined before the token can be handed on late.
    QTest::newRow("split-inside-the-token-line")
        << QByteArrayList {finger + "tok", "en " + token + "\n"} << QByteArray("ok\n")
        << QStringList {bob} << none << token;
    // The literal is split because a hex escape takes every hex digit that follows it: "\x1bb"
    // would swallow the b.
    QTest::newRow("split-and-controls") << QByteArrayList {finger, "token a\x1b" "b\n"}
                                        << QByteArray("ok\n") << QStringList {bob} << none
                                        << QByteArray();
    // A refused query takes no token with it.
    QTest::newRow("refused") << QByteArrayList {"finger bob@\ntoken " + token + "\n"}
                             << QByteArray("refused ") << QStringList()
                             << QByteArrayList() << QByteArray();
}
// clang-format on

void TestSingleInstance::tokenLineAfterTheRequest()
{
    QFETCH(QByteArrayList, writes);
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, handed);
    QFETCH(QByteArrayList, tokens);
    QFETCH(QByteArray, late);
    QTemporaryDir folder;
    RunningCopy first(folder.path());
    QCOMPARE(first.outcome, Outcome::Serving);

    RawCaller caller(folder.filePath(QStringLiteral("finger-wumble.socket")));
    QVERIFY(caller.connected);
    QByteArray read;
    for (const QByteArray &bytes : std::as_const(writes)) {
        QVERIFY(caller.write(bytes));
        // Only the first write is followed by a wait, as there is one answer in all. In
        // "split-from-the-request" the "ok" is read before the token line is sent, which makes
        // sure that the token comes after its query.
        if (read.isEmpty())
            read = caller.readLine();
    }
    // Closing the writing half tells the copy that no token will follow. Reading to the end then
    // shows anything sent beyond the one line.
    read += caller.finish();
    QVERIFY2(read.startsWith(answer), read.constData());
    QCOMPARE(read.count('\n'), 1);
    if (answer == "ok\n")
        QCOMPARE(read, answer); // exactly what a copy from before the token takes
    QTRY_COMPARE(first.handed, handed);
    QCOMPARE(first.tokens, tokens);
    QTRY_COMPARE(first.lateTokens, late.isEmpty() ? QByteArrayList() : QByteArrayList {late});
}

void TestSingleInstance::tokenGoesToAnOlderCopyUnread_data()
{
    // The two ways leave the second start with different ends of the connection: an orderly close,
    // or a reset after the answer has been sent. Both must count as handed over.
    QTest::addColumn<bool>("readWhole");
    QTest::newRow("reads-the-whole-write") << true;
    QTest::newRow("leaves-the-token-line-unread") << false;
}

void TestSingleInstance::tokenGoesToAnOlderCopyUnread()
{
    QFETCH(bool, readWhole);
    QTemporaryDir folder;
    OlderRunningCopy older(folder.path(), readWhole);
    // Asserted before the second start, which would otherwise find no running copy and serve by
    // itself.
    QVERIFY(older.locked);
    QVERIFY(older.listening);

    SingleInstance second(folder.path());
    second.setActivationToken("kwin-4242-desk_TIME99");
    // Closed with the token unread, the older copy's socket reports a reset after its "ok".
    QCOMPARE(second.start(QStringLiteral("bob@example.org"), 5s), Outcome::HandedOver);
}

void TestSingleInstance::foreignRefusalIsShownInCaretNotation()
{
    // A running copy of another kind: it holds the lock and refuses with controls in the reason.
    QTemporaryDir folder;
    const QByteArray lockPath = QFile::encodeName(folder.filePath("finger-wumble.lock"));
    // Held open to the end of the test: the lock is what makes the second start see a running
    // copy.
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(lock >= 0);
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
    const QByteArray path = QFile::encodeName(folder.filePath("finger-wumble.socket"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    QCOMPARE(::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    QCOMPARE(::listen(listener, 1), 0);
    std::thread copy([listener] {
        const int caller = ::accept(listener, nullptr, nullptr);
        char request[256];
        // The request is read before the reply is written, so that the exchange has the order a
        // real copy would give it.
        if (::read(caller, request, sizeof request) > 0) {
            const char reply[] = "refused a\x1b]0;x\ab\x1b[2J\r\n";
            [[maybe_unused]] const ssize_t written = ::write(caller, reply, sizeof reply - 1);
        }
        ::close(caller);
    });

    SingleInstance second(folder.path());
    QCOMPARE(second.start(QStringLiteral("bob@example.org"), 5s), Outcome::Refused);
    // Caret notation writes a control character as ^ and the character 64 places on: escape, 27,
    // gives ^[, bell, 7, gives ^G, and carriage return, 13, gives ^M. The line feed ends the
    // answer and is not part of the reason.
    QCOMPARE(second.errorString(), QStringLiteral("a^[]0;x^Gb^[[2J^M"));
    // The thread uses the listener, so it must have ended before that is closed. The second
    // start's connection is what let it past accept().
    copy.join();
    ::close(listener);
    ::close(lock);
}

void TestSingleInstance::crashedCopyLeavesNothingThatBlocks()
{
    QTemporaryDir folder;
    leaveCrashedCopyFiles(folder.path());
    // A QVERIFY that fails inside the helper returns from the helper alone, so the test has to ask
    // before it goes on.
    if (QTest::currentTestFailed())
        return;

    RunningCopy next(folder.path());
    QCOMPARE(next.outcome, Outcome::Serving);
    // `next` may say that it serves; only a query that reaches it shows that the stale socket file
    // has given way to a live one.
    SingleInstance later(folder.path());
    QCOMPARE(later.start(QStringLiteral("bob@example.org")), Outcome::HandedOver);
    QTRY_COMPARE(next.handed, QStringList {QStringLiteral("bob@example.org")});
}

void TestSingleInstance::silentRunningCopyIsReported()
{
    // A copy that holds the lock and never listens, as one hung in its start-up would.
    QTemporaryDir folder;
    const QByteArray lockPath = QFile::encodeName(folder.filePath("finger-wumble.lock"));
    // The lock alone says that a copy is running. No socket file is made, so a second start has
    // nothing to connect to and must neither wait for ever nor start as a second copy.
    const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    QVERIFY(lock >= 0);
    QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);

    SingleInstance second(folder.path());
    // The short limit is the time start() may spend on trying before it reports NoAnswer.
    QCOMPARE(second.start(QStringLiteral("bob@example.org"), 300ms), Outcome::NoAnswer);
    QVERIFY(!second.errorString().isEmpty());
    ::close(lock);
}

void TestSingleInstance::noSafeFolderRefusesToStart_data()
{
    QTest::addColumn<QString>("folder"); // how the folder is spoilt
    QTest::addColumn<QString>("reason");
    QTest::newRow("none") << "none"
                          << "no private runtime folder";
    QTest::newRow("missing") << "missing"
                             << "cannot use the folder";
    QTest::newRow("symbolic-link") << "symbolic-link"
                                   << "symbolic link";
    QTest::newRow("file") << "file"
                          << "not a folder";
    QTest::newRow("readable-by-others") << "mode-0755"
                                        << "mode 0755, not 0700";
    QTest::newRow("writable-by-all") << "mode-0777"
                                     << "mode 0777";
    // Owner-only like 0700, but with one bit more: the mode must match exactly, not merely keep
    // others out.
    QTest::newRow("sticky") << "mode-1700"
                            << "mode 1700";
    QTest::newRow("other-owner") << "other-owner"
                                 << "belongs to another user";
    QTest::newRow("too-long-for-a-socket") << "too-long"
                                           << "too long for a socket";
    // A link in the lock's place: every start would lock a file of its own choosing, or none.
    QTest::newRow("lock-is-a-symbolic-link") << "lock-link"
                                             << "finger-wumble.lock is a symbolic link";
}

void TestSingleInstance::noSafeFolderRefusesToStart()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QTemporaryDir temporary;
    // Only a path so far. The "missing" row matches no branch below and leaves it that way.
    const QString path = temporary.filePath(QStringLiteral("runtime"));
    const QByteArray name = QFile::encodeName(path);
    const QString target = temporary.filePath(QStringLiteral("target"));
    // The target is itself a private folder, so in the "symbolic-link" row the link is the only
    // thing to object to.
    QVERIFY(QDir().mkdir(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QString used = path;
    if (folder == "none") {
        used.clear();
    } else if (folder == "symbolic-link") {
        QVERIFY(QFile::link(target, path));
    } else if (folder == "file") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (folder.startsWith("mode-")) {
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
        // mkdir() is subject to the umask, so chmod() sets the exact mode. mid(5) cuts "mode-" off
        // and base 8 reads the rest: "mode-0755" gives octal 0755.
        QCOMPARE(::chmod(name.constData(), folder.mid(5).toUInt(nullptr, 8)), 0);
    } else if (folder == "other-owner") {
        // Only root may give a folder away, so other users skip this row.
        if (geteuid() != 0)
            QSKIP("needs root, to give the folder to another user");
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
        QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
    } else if (folder == "too-long") {
        // The 100 letters, a slash and the 20 of "finger-wumble.socket" make 121 bytes, more than
        // the 108 that a socket address holds on Linux. The folder exists and is private, so only
        // its length can be the reason. It lies in the target, hence the one entry allowed there
        // below.
        used = QDir(target).filePath(QString(100, u'a'));
        QVERIFY(QDir().mkdir(used, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    } else if (folder == "lock-link") {
        QCOMPARE(::mkdir(name.constData(), 0700), 0);
        // The link points to a file that does not exist. A start that followed it would create
        // that file in the target, where the check below would find it.
        QVERIFY(QFile::link(QDir(target).filePath(QStringLiteral("finger-wumble.lock")),
                            QDir(path).filePath(QStringLiteral("finger-wumble.lock"))));
    }

    SingleInstance instance(used);
    QCOMPARE(instance.start(QStringLiteral("bob@example.org")), Outcome::NoSafeFolder);
    QVERIFY2(instance.errorString().contains(reason), qPrintable(instance.errorString()));
    // Nothing was made there: no lock another user could hold, no socket in its place.
    QVERIFY(QDir(target).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).size()
            <= (folder == "too-long" ? 1 : 0));
    // Only a real folder is listed: through the link it would be the target again. QDir::System is
    // needed for the list to show sockets and links that lead nowhere.
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QCOMPARE(QDir(path).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden
                                      | QDir::System),
                 folder == "lock-link" ? QStringList {QStringLiteral("finger-wumble.lock")}
                                       : QStringList());
}

void TestSingleInstance::runtimeFolderFallsBackToOneFixedPath_data()
{
    QTest::addColumn<QString>("runtime"); // what XDG_RUNTIME_DIR holds
    QTest::addColumn<bool>("usesRuntime");
    QTest::newRow("unset") << "unset" << false;
    // A relative path means another folder for each working directory, so two copies could miss
    // each other.
    QTest::newRow("relative") << "relative" << false;
    // A folder that others may write to is passed over for the fallback.
    QTest::newRow("writable-by-all") << "mode-0777" << false;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("private") << "mode-0700" << true;
}

void TestSingleInstance::runtimeFolderFallsBackToOneFixedPath()
{
    QFETCH(QString, runtime);
    QFETCH(bool, usesRuntime);
    QTemporaryDir shared; // stands for /tmp
    QTemporaryDir home;
    const QByteArray kept = qgetenv("XDG_RUNTIME_DIR");
    const auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", kept); });
    const QString path = home.filePath(QStringLiteral("runtime"));
    if (runtime == "unset") {
        qunsetenv("XDG_RUNTIME_DIR");
    } else if (runtime == "relative") {
        qputenv("XDG_RUNTIME_DIR", "runtime");
    } else {
        if (runtime.startsWith("mode-")) {
            QCOMPARE(::mkdir(QFile::encodeName(path).constData(), 0700), 0);
            QCOMPARE(
                ::chmod(QFile::encodeName(path).constData(), runtime.mid(5).toUInt(nullptr, 8)), 0);
        }
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
    }

    // The user id in the name gives each user a folder of their own in the shared place.
    const QString fallback =
        QDir(shared.path()).filePath(QStringLiteral("finger-wumble-%1").arg(geteuid()));
    // The argument takes the place of /tmp. The call also makes the fallback folder when it is
    // missing, as the checks below expect to find it there.
    const QString folder = SingleInstance::defaultFolder(shared.path());
    QCOMPARE(folder, usesRuntime ? path : fallback);
    struct stat info
    {
    };
    // lstat() does not follow links, so a link to a folder would fail the check that follows.
    QCOMPARE(::lstat(QFile::encodeName(folder).constData(), &info), 0);
    QVERIFY(S_ISDIR(info.st_mode));
    QCOMPARE(info.st_uid, geteuid());
    // 07777 takes in the special bits too, so the mode must be 0700 and nothing else.
    QCOMPARE(info.st_mode & 07777, 0700u);

    // Two copies find each other there.
    RunningCopy first(folder);
    QCOMPARE(first.outcome, Outcome::Serving);
    // The folder is worked out afresh, as a second process would do it, now that it exists and is
    // in use.
    SingleInstance second(SingleInstance::defaultFolder(shared.path()));
    QCOMPARE(second.start(QStringLiteral("bob@example.org")), Outcome::HandedOver);
    QTRY_COMPARE(first.handed, QStringList {QStringLiteral("bob@example.org")});
}

void TestSingleInstance::fallbackIsTheSameWhateverTheTemporaryFolder()
{
    // An attacker's folder in place of the fallback is refused, not passed over for another.
    QTemporaryDir shared;
    const QString fallback =
        QDir(shared.path()).filePath(QStringLiteral("finger-wumble-%1").arg(geteuid()));
    QCOMPARE(::mkdir(QFile::encodeName(fallback).constData(), 0777), 0);
    // Sets the mode a second time, as the umask will have taken bits from the one given to
    // mkdir().
    QCOMPARE(::chmod(QFile::encodeName(fallback).constData(), 0777), 0);
    const QByteArray kept = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray keptTemporary = qgetenv("TMPDIR");
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", kept);
        qputenv("TMPDIR", keptTemporary);
    });
    qunsetenv("XDG_RUNTIME_DIR");
    // defaultFolder() still names the unfit folder; the refusal is left to start(). Choosing
    // another name here would let two copies run side by side, each in its own folder.
    QCOMPARE(SingleInstance::defaultFolder(shared.path()), fallback);
    SingleInstance instance(SingleInstance::defaultFolder(shared.path()));
    QCOMPARE(instance.start(QString()), Outcome::NoSafeFolder);

    // Without a shared folder named, it is /tmp, whatever TMPDIR says.
    qputenv("TMPDIR", QFile::encodeName(shared.path()));
    const QString inTmp = QStringLiteral("/tmp/finger-wumble-%1").arg(geteuid());
    // Noted before the call, which may create the folder. The test removes only what it made, and
    // rmdir() leaves a folder with anything in it alone.
    const bool wasThere = QFileInfo::exists(inTmp);
    QCOMPARE(SingleInstance::defaultFolder(), inTmp);
    if (!wasThere)
        QDir().rmdir(inTmp);
}

void TestSingleInstance::otherUsersCannotHandOver()
{
    if (geteuid() != 0)
        QSKIP("needs root, to act as another user");
    QTemporaryDir folder;
    // The copy goes on answering from its own thread while the test's thread waits for the child
    // to end.
    RunningCopy first(folder.path());
    QCOMPARE(first.outcome, Outcome::Serving);
    const QByteArray socketPath = QFile::encodeName(folder.filePath("finger-wumble.socket"));

    // The private folder keeps other users away from the socket...
    QCOMPARE(handOverAsOtherUser(socketPath), 2);
    // ...and were it opened up, the running copy would still refuse them.
    QVERIFY(QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner
                                                     | QFile::ExeOwner | QFile::ExeOther));
    // Connecting takes both: the right to pass through the folder, given above, and the right to
    // write to the socket, given here. With both granted, only the copy's own check of who is
    // calling can refuse.
    QCOMPARE(::chmod(socketPath.constData(), 0777), 0);
    QCOMPARE(handOverAsOtherUser(socketPath), 1);
    // The user's own start will not use the folder while it is open so...
    SingleInstance opened(folder.path());
    // The folder is checked at each start, so its change of mode counts even while a copy serves
    // there.
    QCOMPARE(opened.start(QStringLiteral("bob@example.org")), Outcome::NoSafeFolder);
    QVERIFY(first.handed.isEmpty());

    // ...and is taken once it is private again.
    QVERIFY(QFile::setPermissions(folder.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SingleInstance same(folder.path());
    // The first copy has served all along; with the mode put back, its lock and socket are used as
    // before.
    QCOMPARE(same.start(QStringLiteral("bob@example.org")), Outcome::HandedOver);
    QTRY_COMPARE(first.handed, QStringList {QStringLiteral("bob@example.org")});
}

// Needs no display: an application object without a GUI is enough for the event loop that the
// queued signals and the QTRY_ macros depend on.
QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
