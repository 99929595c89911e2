// Load benchmark of the finger server. One run drives, with a load generator in a process of
// its own, the program's FingerServer and a minimal epoll finger server (the near limit of this
// machine for this work), at 1, 10, 50 and 200 concurrent callers; each caller connects, sends
// a query line and reads the reply to the close. Prints rate, latency, failures and memory
// growth per logged caller, each beside its target and the ratio to the reference. Every
// caller also goes into the list of callers, as in the main window; at 50 callers the rate
// with the Callers window shown is set against the rate without it, in interleaved runs.
// Meanwhile a server in a process of its own waits a minute for a port another one holds,
// counting its attempts and the processor time it takes.
//
//   bench_server                                    the whole benchmark
//   bench_server --reference                        the reference server alone (prints its port)
//   bench_server --load PORT CALLERS MSECS LENGTH   the load generator alone
//   bench_server --wait PORT MSECS                  the waiting server alone

#include "benchfigures.h"
#include "gui/clipboard.h"
#include "loopbackaddress.h"
#include "pane/outputpane.h"
#include "profile/fingervalues.h"
#include "server/callertable.h"
#include "server/fingerreply.h"
#include "server/fingerserver.h"
#include "shell/callerswindow.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

// The array also holds the closing zero byte, so the sender passes sizeof minus one: six bytes for
// this line.
const char Query[] = "user\r\n";
// The expected length is taken from this array with sizeof, so the text can change without a
// second edit. It is 66 bytes now, the closing zero not counted.
const char ReferenceReply[] = "Name: Reference\r\nEmail: \r\nWWW: \r\n\r\n\r\n\r\n"
                              "Finger Wumble Server v1.0\r\n";

// Monotonic time, so that setting the wall clock during a run cannot bend a latency or move a
// deadline.
qint64 nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// ---------------------------------------------------------------- reference server ------------

// A minimal correct finger server: answer on the first data, shut the sending side, read until
// the caller closes, close. One thread, epoll, no logging.
int runReference()
{
    const QByteArray reply(ReferenceReply);
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopbackAddress();
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(listener, 4096) != 0)
        return 1;
    // Asks the kernel which port the listener has, since the parent learns it only from the line
    // printed below. The socket already listens by then, so the parent may connect as soon as it
    // has read the line.
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length);
    std::printf("PORT %d\n", ntohs(address.sin_port));
    // Standard output is a pipe when the benchmark starts this process, and so fully buffered;
    // without the flush the parent would wait out its five seconds for a line still held here.
    std::fflush(stdout);

    const int poll = ::epoll_create1(0);
    epoll_event event {};
    event.events = EPOLLIN;
    event.data.fd = listener;
    ::epoll_ctl(poll, EPOLL_CTL_ADD, listener, &event);
    event.data.fd = STDIN_FILENO; // the parent closes our stdin to stop us
    ::epoll_ctl(poll, EPOLL_CTL_ADD, STDIN_FILENO, &event);
    // Keyed by descriptor. An entry must go when its descriptor is closed, as the kernel may hand
    // the same number to the next caller, who has to start unanswered.
    std::unordered_map<int, bool> answered;
    epoll_event events[256];
    char buffer[16384];
    for (;;) {
        const int count = ::epoll_wait(poll, events, 256, -1);
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            // Closing the pipe wakes epoll with a hang-up, which it reports even though only
            // EPOLLIN was asked for. Whatever the event on standard input, it ends the server.
            if (fd == STDIN_FILENO)
                return 0;
            if (fd == listener) {
                // One wake-up can stand for many waiting callers, so accept until the queue is
                // empty. The listener is non-blocking, so the last accept4 returns -1 instead of
                // stopping the only thread.
                for (;;) {
                    const int caller = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
                    if (caller < 0)
                        break;
                    epoll_event callerEvent {};
                    callerEvent.events = EPOLLIN;
                    callerEvent.data.fd = caller;
                    ::epoll_ctl(poll, EPOLL_CTL_ADD, caller, &callerEvent);
                    answered[caller] = false;
                }
                continue;
            }
            bool closed = false;
            // Reads and drops the query until the socket is empty. Closing with unread bytes would
            // make TCP reset the connection, which could cost the caller the end of the reply.
            for (;;) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got > 0)
                    continue;
                // Zero means the caller has ended its side, while EAGAIN only means nothing more
                // for now; another error ends the call too. errno is looked at only after a
                // negative result, as recv does not set it otherwise.
                closed = got == 0 || errno != EAGAIN;
                break;
            }
            // Answers on the first wake-up that is not an end, without looking for a whole line.
            // The shutdown after the reply shows the caller its end; the caller then closes, and
            // that brings the wake-up on which this side frees the descriptor.
            if (!answered[fd] && !closed) {
                answered[fd] = true;
                (void)!::send(fd, reply.constData(), size_t(reply.size()), MSG_NOSIGNAL);
                ::shutdown(fd, SHUT_WR);
            }
            if (closed) {
                answered.erase(fd);
                ::close(fd);
            }
        }
    }
}

// ---------------------------------------------------------------- load generator --------------

struct LoadResult
{
    // The generator cannot know this; load() works it out from the serving process's time before
    // and after the run.
    double cpuUsPerCaller = 0; // the server's own processor time
    long callers = 0;
    // Is -1 when the generator gave no usable result line, which also misses a target of exactly 0
    // failures.
    long failures = 0;
    double seconds = 0;
    double p50Ms = 0;
    double p99Ms = 0;
};

int runLoad(int port, int concurrency, int msecs, long expectedLength)
{
    struct Call
    {
        // Taken just after the non-blocking connect is issued, so a latency covers the rest of the
        // handshake, the query, the reply and the close.
        qint64 startNs = 0;
        long received = 0;
        bool sent = false;
    };
    const int poll = ::epoll_create1(0);
    std::unordered_map<int, Call> calls;
    std::vector<qint64> latencies;
    // Room for 1,048,576 latencies (8 MiB) is taken up front, so that the list does not have to
    // grow and copy itself in the middle of a run within that size.
    latencies.reserve(1 << 20);
    long failures = 0;
    sockaddr_in address = loopbackAddress(quint16(port));

    const qint64 start = nowNs();
    const qint64 stopStarting = start + qint64(msecs) * 1000000;
    // Calls still open when the starting stops get ten more seconds: with 1500 ms, no new call
    // replaces an ended one after 1.5 s, and the loop gives up at 11.5 s.
    const qint64 giveUp = stopStarting + 10000000000LL;

    const auto startCall = [&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        // On a non-blocking socket EINPROGRESS is the normal answer. The real outcome is read from
        // SO_ERROR once the socket turns writable.
        const int rc = ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
        if (rc != 0 && errno != EINPROGRESS) {
            ++failures;
            ::close(fd);
            return;
        }
        epoll_event event {};
        event.events = EPOLLOUT | EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(poll, EPOLL_CTL_ADD, fd, &event);
        calls[fd] = Call {nowNs(), 0, false};
    };
    // Makes the closed loop: an ended call is replaced at once while time remains, which holds the
    // number of open calls at the asked concurrency. The map entry is erased here, so a reference
    // to the call is dead afterwards and the event loop must leave it alone.
    const auto endCall = [&](int fd, bool ok) {
        if (ok)
            latencies.push_back(nowNs() - calls[fd].startNs);
        else
            ++failures;
        // Erased before the close and the next startCall(), because the new socket may well get
        // the same number and its fresh entry must not be the one removed.
        calls.erase(fd);
        ::close(fd);
        if (nowNs() < stopStarting)
            startCall();
    };

    for (int i = 0; i < concurrency; ++i)
        startCall();
    epoll_event events[512];
    char buffer[16384];
    while (!calls.empty() && nowNs() < giveUp) {
        // The 100 ms limit brings the loop back to its giveUp test even when no socket has news.
        const int count = ::epoll_wait(poll, events, 512, 100);
        for (int i = 0; i < count; ++i) {
            const int fd = events[i].data.fd;
            auto found = calls.find(fd);
            if (found == calls.end())
                continue;
            Call &call = found->second;
            if (!call.sent && (events[i].events & EPOLLOUT)) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
                // Zero in SO_ERROR means the connect succeeded. The few bytes of the query fit an
                // empty send buffer, so a short send counts as a failure and is not resumed.
                if (error != 0
                    || ::send(fd, Query, sizeof Query - 1, MSG_NOSIGNAL) != sizeof Query - 1) {
                    endCall(fd, false);
                    continue;
                }
                call.sent = true;
                // From here on only input matters. A connected socket is writable nearly all the
                // time, and level-triggered epoll would return at once on every wait if EPOLLOUT
                // stayed set.
                epoll_event event {};
                event.events = EPOLLIN;
                event.data.fd = fd;
                ::epoll_ctl(poll, EPOLL_CTL_MOD, fd, &event);
            }
            // EPOLLHUP and EPOLLERR arrive without being asked for; they go on to recv, which
            // tells an orderly end from an error.
            if (!(events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)))
                continue;
            // Reads until the socket is empty or ended. Only the server's close completes a call,
            // and the byte count must match exactly, so a cut or overlong reply is a failure even
            // when the connection ended in good order.
            for (;;) {
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got > 0) {
                    call.received += got;
                    continue;
                }
                if (got == 0)
                    endCall(fd, call.received == expectedLength);
                else if (errno != EAGAIN)
                    endCall(fd, false);
                break;
            }
        }
    }
    // Calls the deadline cut off never reached endCall(), so they are added to the failures here.
    failures += long(calls.size());
    const double seconds = double(nowNs() - start) / 1e9;
    std::sort(latencies.begin(), latencies.end());
    const auto percentile = [&](double p) {
        if (latencies.empty())
            return 0.0;
        // The position is cut down to a whole index: with 200 latencies, p = 0.99 gives 197.01 and
        // so index 197, the 198th smallest. The division turns nanoseconds into milliseconds.
        return double(latencies[size_t(p * double(latencies.size() - 1))]) / 1e6;
    };
    // One line of six words, which load() splits at the spaces and reads by position, so both ends
    // must change together.
    std::printf("RESULT %ld %ld %.4f %.4f %.4f\n", long(latencies.size()), failures, seconds,
                percentile(0.50), percentile(0.99));
    return 0;
}

// ---------------------------------------------------------------- the run ---------------------

// Processor time (user and system) of this process, or of another one, in microseconds.
double cpuMicros(qint64 pid = 0)
{
    if (pid == 0) {
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e6
               + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
    }
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // split starts two characters after the last one. Index 0 is then the process state, and 11
    // and 12 are the user and system time.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    // The kernel gives these times in clock ticks: 30 and 20 ticks at 100 ticks a second make
    // 500000 µs.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) * 1e6
           / double(::sysconf(_SC_CLK_TCK));
}

// Runs the load generator and keeps the event loop (and so the program's server) going.
LoadResult load(quint16 port, int concurrency, int msecs, long expectedLength, qint64 serverPid)
{
    // Process id 0 means this process, where the program's server runs. Its figure therefore takes
    // in the pane and the list of callers, not the serving alone.
    const double cpuBefore = cpuMicros(serverPid);
    QProcess generator;
    generator.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--load"), QString::number(port), QString::number(concurrency),
                     QString::number(msecs), QString::number(expectedLength)});
    QEventLoop loop;
    QObject::connect(&generator, &QProcess::finished, &loop, &QEventLoop::quit);
    // A generator that cannot be started emits no finished signal, so without this connection the
    // loop would never return.
    QObject::connect(&generator, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    loop.exec();
    LoadResult result;
    const QList<QByteArray> fields = generator.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 6 && fields[0] == "RESULT") {
        result.callers = fields[1].toLong();
        result.failures = fields[2].toLong();
        result.seconds = fields[3].toDouble();
        result.p50Ms = fields[4].toDouble();
        result.p99Ms = fields[5].toDouble();
    } else {
        result.failures = -1;
    }
    // Without a completed call there is nothing to divide by, and the cost per caller stays 0.
    if (result.callers > 0)
        result.cpuUsPerCaller = (cpuMicros(serverPid) - cpuBefore) / double(result.callers);
    return result;
}

// ---------------------------------------------------------------- waiting for the port --------

// A server that asks for a port the parent holds, for msecs; prints its attempts and the
// processor time it took meanwhile.
int runWait(quint16 port, int msecs)
{
    FingerServer server;
    const double cpuBefore = cpuMicros();
    // The port is taken, so this call is the first attempt; any later ones happen inside the event
    // loop below, which runs until the timer quits it.
    server.listen(QHostAddress::LocalHost, port);
    QTimer::singleShot(msecs, QCoreApplication::instance(), &QCoreApplication::quit);
    QCoreApplication::exec();
    // Four words for runBenchmark(): the tag, the attempts, the processor time in milliseconds,
    // and 1 if the server was still waiting at the end.
    std::printf("WAITED %d %.1f %d\n", server.listenAttempts(), (cpuMicros() - cpuBefore) / 1000.0,
                server.isWaitingForPort() ? 1 : 0);
    return 0;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    // With an even number of values this is the upper of the two middle ones; with the five rounds
    // used here it is the true middle, index 2.
    return values[values.size() / 2];
}

QString verdict(bool met)
{
    return met ? QStringLiteral("met") : QStringLiteral("MISSED");
}

int runBenchmark()
{
    QTextStream out(stdout);
    const int runMs = 1500;

    QProcess reference;
    reference.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--reference")});
    if (!reference.waitForReadyRead(5000)) {
        out << "the reference server did not start\n";
        return 1;
    }
    // The line reads "PORT 40123", so skipping five characters leaves the number.
    const quint16 referencePort = quint16(reference.readLine().mid(5).trimmed().toUInt());

    // A port held for the whole run, and a server in a process of its own waiting for it.
    constexpr int WaitMs = 60000;
    // Port 0 lets the system pick a free port. This object must live until the waiting process has
    // reported, or that process would get its port.
    QTcpServer heldPort;
    heldPort.listen(QHostAddress::LocalHost, 0);
    QProcess waiting;
    waiting.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--wait"), QString::number(heldPort.serverPort()),
                   QString::number(WaitMs)});

    FingerValues values;
    values.realName = QStringLiteral("Ann Example");
    values.email = QStringLiteral("ann@example.org");
    values.homepage = QStringLiteral("http://example.org/");
    values.description = QStringLiteral("Plan:\r\nBenchmarking the finger server.");
    FingerServer server;
    buildStartupReply(values);
    server.setReply(values.reply);
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        out << "the program's server could not listen: " << server.errorString() << "\n";
        return 1;
    }
    // As in the main window, each caller's line goes to the end of a shown output pane.
    OutputPane pane;
    pane.resize(800, 500);
    pane.show();
    long logged = 0;
    QObject::connect(&server, &FingerServer::callerLogged, &server, [&](const QString &line) {
        pane.insertLineAtEnd(line);
        ++logged;
    });
    // And into the list of callers, as in the main window, whether or not a window shows it.
    CallerTable callerTable([] { return QDateTime::currentMSecsSinceEpoch(); });
    QObject::connect(&server, &FingerServer::callerLogged, &callerTable,
                     [&callerTable](const QString &, const CallerEntry &caller) {
                         callerTable.addCaller(caller);
                     });
    QObject::connect(&server, &FingerServer::callerEnded, &callerTable, &CallerTable::setEnding);
    QObject::connect(&server, &FingerServer::askedNothing, &callerTable,
                     &CallerTable::countAskedNothing);
    SystemClipboard clipboard;
    CallersWindow callersWindow(callerTable, clipboard);
    QString fingerInfo = values.reply;
    // The load generator compares bytes, so the length is taken from the UTF-8 form, with the 31
    // bytes that follow the reply. If the server's closing text changed and this did not, each
    // call would count as failed.
    const long wumbleLength = long((fingerInfo
                                    + QStringLiteral("\r\n\r\nFinger Wumble Server "
                                                     "v1.0\r\n"))
                                       .toUtf8()
                                       .size());
    const long referenceLength = long(sizeof ReferenceReply - 1);

    out << "Finger server benchmark: load generator in its own process, " << runMs
        << " ms per run, callers in a closed loop (each connects, sends \"user\\r\\n\", reads "
           "to the close).\n"
           "'wumble' is the program's FingerServer logging each caller in a shown output pane "
           "and in the list of callers, as the main window does; 'callers' the same with the "
           "Callers window shown.\n"
           "'reference' is a minimal single-threaded epoll finger server in a process of its "
           "own.\n\n";
    out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
               .arg(QStringLiteral("callers"), 7)
               .arg(QStringLiteral("server"), -10)
               .arg(QStringLiteral("callers/s"), 10)
               .arg(QStringLiteral("p50 ms"), 8)
               .arg(QStringLiteral("p99 ms"), 8)
               .arg(QStringLiteral("failures"), 9)
               .arg(QStringLiteral("rate ratio"), 11)
               .arg(QStringLiteral("server CPU us/caller"), 21);
    out.flush();

    // The result is dropped; the first connections, allocations and paints should not weigh on the
    // first measured row.
    load(server.serverPort(), 10, 300, wumbleLength, 0); // warm-up
    struct Row
    {
        int concurrency;
        LoadResult wumble;
        LoadResult reference;
    };
    std::vector<Row> rows;
    // The target checks below pick rows by position, index 2 for 50 callers and index 3 for 200,
    // so a change to this list must be carried over there.
    for (int concurrency : {1, 10, 50, 200}) {
        Row row {concurrency, {}, {}};
        row.reference =
            load(referencePort, concurrency, runMs, referenceLength, reference.processId());
        row.wumble = load(server.serverPort(), concurrency, runMs, wumbleLength, 0);
        const double referenceRate = row.reference.callers / row.reference.seconds;
        const double wumbleRate = row.wumble.callers / row.wumble.seconds;
        // The reference comes first and leaves the ratio column empty; only the program's row
        // shows one.
        for (const auto &[name, result] : {std::pair {QStringLiteral("reference"), row.reference},
                                           std::pair {QStringLiteral("wumble"), row.wumble}}) {
            const double rate = result.callers / result.seconds;
            out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                       .arg(concurrency, 7)
                       .arg(name, -10)
                       .arg(rate, 10, 'f', 0)
                       .arg(result.p50Ms, 8, 'f', 3)
                       .arg(result.p99Ms, 8, 'f', 3)
                       .arg(result.failures, 9)
                       .arg(name == QStringLiteral("wumble")
                                ? QString::number(wumbleRate / referenceRate, 'f', 2) + u'x'
                                : QString(),
                            11)
                       .arg(result.cpuUsPerCaller, 21, 'f', 1);
        }
        out.flush();
        rows.push_back(row);
    }

    // The Callers window shown and hidden by turns, at 50 callers, so that both see the same
    // machine; the list is full by now, so each caller also makes the oldest row go.
    constexpr int Rounds = 5;
    std::vector<double> hiddenRates;
    std::vector<double> shownRates;
    for (int round = 0; round < Rounds; ++round) {
        // The hidden run comes first in each round, so hiddenRates.back() in the printed ratio is
        // the run just before the shown one.
        for (const bool shown : {false, true}) {
            callersWindow.setVisible(shown);
            // The window is laid out and painted before the run.
            QEventLoop settle;
            // A nested loop of 200 ms lets the show or hide events be handled; a plain sleep would
            // block this thread and leave them for the measured run.
            QTimer::singleShot(200, &settle, &QEventLoop::quit);
            settle.exec();
            const LoadResult result = load(server.serverPort(), 50, runMs, wumbleLength, 0);
            (shown ? shownRates : hiddenRates).push_back(result.callers / result.seconds);
            if (shown) {
                out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8\n")
                           .arg(50, 7)
                           .arg(QStringLiteral("callers"), -10)
                           .arg(result.callers / result.seconds, 10, 'f', 0)
                           .arg(result.p50Ms, 8, 'f', 3)
                           .arg(result.p99Ms, 8, 'f', 3)
                           .arg(result.failures, 9)
                           .arg(QString::number(
                                    result.callers / result.seconds / hiddenRates.back(), 'f', 2)
                                    + u'x',
                                11)
                           .arg(result.cpuUsPerCaller, 21, 'f', 1);
                out.flush();
            }
        }
    }
    callersWindow.hide();
    // Medians keep one disturbed round from deciding the result: 9,600 callers/s shown against
    // 10,000 hidden gives 0.96 and meets 0.95. The floor of 1 avoids a division by zero when the
    // hidden runs completed nothing.
    const double shownRatio = median(shownRates) / qMax(1.0, median(hiddenRates));
    const int rowsKept = callerTable.rowCount();

    // Memory: many more callers through a server that has already seen plenty.
    const long paneBefore = long(pane.paneText().length());
    const long loggedBefore = logged;
    const long long residentBefore = residentBytes();
    const LoadResult memoryRun = load(server.serverPort(), 50, 2000, wumbleLength, 0);
    const long long residentAfter = residentBytes();
    const long callers = logged - loggedBefore;
    // The pane is meant to grow with each line, so its text is taken off at two bytes a character.
    // If memory grows by 3,000,000 bytes and the pane by 1,200,000 characters over 10,000 callers,
    // 600,000 bytes remain, or 60 per caller.
    const long paneBytes = (long(pane.paneText().length()) - paneBefore) * long(sizeof(QChar));
    const double perCaller =
        callers > 0 ? double(residentAfter - residentBefore - paneBytes) / callers : 0.0;

    const Row &at50 = rows[2];
    const Row &at200 = rows[3];
    // For example, 12,000 callers/s against 16,000 for the reference is 0.75, which meets the
    // target of 0.6.
    const double ratio50 = (at50.wumble.callers / at50.wumble.seconds)
                           / (at50.reference.callers / at50.reference.seconds);
    out << "\nTargets\n";
    out << QStringLiteral("  50 callers, rate: %1x the reference (target at least 0.6x): %2\n")
               .arg(ratio50, 0, 'f', 2)
               .arg(verdict(ratio50 >= 0.6));
    // The floor of 0.001 ms keeps the ratio finite when the reference completed no call and its
    // p99 is 0.
    out << QStringLiteral("  50 callers, p99: %1 ms (target under 10 ms; reference %2 ms, "
                          "ratio %3x): %4\n")
               .arg(at50.wumble.p99Ms, 0, 'f', 3)
               .arg(at50.reference.p99Ms, 0, 'f', 3)
               .arg(at50.wumble.p99Ms / qMax(at50.reference.p99Ms, 0.001), 0, 'f', 2)
               .arg(verdict(at50.wumble.p99Ms < 10.0));
    out << QStringLiteral("  50 callers, failures: %1 (target 0; reference %2): %3\n")
               .arg(at50.wumble.failures)
               .arg(at50.reference.failures)
               .arg(verdict(at50.wumble.failures == 0));
    out << QStringLiteral("  200 callers, failures: %1 (target 0; reference %2): %3\n")
               .arg(at200.wumble.failures)
               .arg(at200.reference.failures)
               .arg(verdict(at200.wumble.failures == 0));
    out << QStringLiteral("  200 callers, p99: %1 ms (target under 50 ms; reference %2 ms, "
                          "ratio %3x): %4\n")
               .arg(at200.wumble.p99Ms, 0, 'f', 3)
               .arg(at200.reference.p99Ms, 0, 'f', 3)
               .arg(at200.wumble.p99Ms / qMax(at200.reference.p99Ms, 0.001), 0, 'f', 2)
               .arg(verdict(at200.wumble.p99Ms < 50.0));
    // Failed calls in the memory run miss this target however small the growth is.
    out << QStringLiteral("  memory growth per logged caller beyond its log line: %1 bytes over "
                          "%2 callers (target under 64; the reference logs nothing): %3\n")
               .arg(perCaller, 0, 'f', 1)
               .arg(callers)
               .arg(verdict(perCaller < 64.0 && memoryRun.failures == 0));
    out << QStringLiteral("  50 callers with the Callers window shown, rate: %1x the rate without "
                          "it, medians of %2 interleaved runs (%3 and %4 callers/s; target at "
                          "least 0.95x): %5\n")
               .arg(shownRatio, 0, 'f', 3)
               .arg(Rounds)
               .arg(median(shownRates), 0, 'f', 0)
               .arg(median(hiddenRates), 0, 'f', 0)
               .arg(verdict(shownRatio >= 0.95));
    out << QStringLiteral("  list of callers: %1 rows kept of %2 callers (target at most %3): %4\n")
               .arg(rowsKept)
               .arg(callerTable.list().callers())
               .arg(CallerList::MostRows)
               .arg(verdict(rowsKept <= CallerList::MostRows));
    out.flush();

    // The waiting server has had its minute by now, or has it soon.
    waiting.waitForFinished(WaitMs + 10000);
    const QList<QByteArray> waited = waiting.readAllStandardOutput().trimmed().split(' ');
    // The first attempt is not held against the server, so five in all still pass. It must also be
    // waiting at the end; a server that stopped trying would look cheap without doing its work.
    if (waited.size() == 4 && waited[0] == "WAITED") {
        const int attempts = waited[1].toInt();
        const double cpuMs = waited[2].toDouble();
        out << QStringLiteral("  waiting %1 s for a port another program holds: %2 listen "
                              "attempts (target at most 4 after the first), %3 ms of processor "
                              "time (target under 10 ms), still waiting: %4: %5\n")
                   .arg(WaitMs / 1000)
                   .arg(attempts)
                   .arg(cpuMs, 0, 'f', 1)
                   .arg(waited[3] == "1" ? QStringLiteral("yes") : QStringLiteral("no"))
                   .arg(verdict(attempts - 1 <= 4 && cpuMs < 10.0 && waited[3] == "1"));
    } else {
        out << "  the waiting server did not report: MISSED\n";
    }
    out.flush();

    // The reference server watches its standard input, so this close is its signal to return; the
    // kill is only for one that does not react within three seconds.
    reference.closeWriteChannel();
    if (!reference.waitForFinished(3000))
        reference.kill();
    // Missed targets show up in the printed verdicts only; 1 is returned just when one of the two
    // servers compared could not be started.
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The reference server and the load generator run on plain system calls, so they branch off
    // before a Qt application object is made and carry none of its cost.
    if (argc >= 2 && std::strcmp(argv[1], "--reference") == 0)
        return runReference();
    if (argc >= 6 && std::strcmp(argv[1], "--load") == 0)
        return runLoad(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                       std::atol(argv[5]));
    // FingerServer and its timers need an event loop but no window, so the core application is
    // enough and keeps GUI work out of the measured processor time.
    if (argc >= 4 && std::strcmp(argv[1], "--wait") == 0) {
        QCoreApplication app(argc, argv);
        return runWait(quint16(std::atoi(argv[2])), std::atoi(argv[3]));
    }
    // Has to come before the QApplication, whose constructor picks the platform plugin.
    useOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    return runBenchmark();
}
