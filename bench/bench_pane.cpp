// How fast the output pane takes text and how much memory it keeps for it.
//
//   (a) 100,000 caller log lines through insertLineAtEnd and appendLine;
//   (b) a 64 MiB answer of 80-character CR LF lines, arriving 4 KiB at a time, 64 KiB at each
//       turn of the event loop, through the answer decoder into a shown pane; once with the
//       pointer away from the pane and once with it resting over the pane, where the pane looks
//       for the link under it after every batch, the two in turn within each round; beside
//       them, with Show Colours on, the same answer and one whose every line has two colour
//       changes, through the answer stream that takes the SGR sequences out;
//   (c) the same answer sent by a loopback finger server, through the real finger query into a
//       shown pane, cleared before each query as the main window clears it; beside it, what the
//       transfer alone takes (a plain recv loop) and what a bare QTcpSocket takes to read the
//       same answer in the same 4 KiB arrivals;
//   (d) Debian's finger client taking the same answer from the same server, written to
//       /dev/null. It asks port 79, so the benchmark runs in a network namespace of its own
//       (root, or a user namespace where the system allows one); otherwise (d) is skipped;
//   (w) Setup > Wrap Long Lines: the answer of (b) into a pane as wide as the window opens, where
//       every one of its lines wraps into two rows, with wrapping on and off in turn; then, with
//       the whole answer in the pane and wrapping on, resize steps: the pane made narrower or
//       wider by a few columns, laid out again and repainted at once;
//   (f) the first query of a process against its later ones: each run is a process of its own
//       (this program, started again), which makes its first query of the answer and then a few
//       more, each on fresh memory as in (c). The server's first answer is read before, by a
//       plain recv loop: it costs the server more than its later ones, whoever reads it.
//   (g) the real program, its own binary started by the benchmark with a home of its own and
//       shown (on the display, or offscreen without one): the same answer from a peer in a
//       network namespace linked to the benchmark's by a veth pair (the program holds port 79
//       here for its own server meanwhile), each query handed to the running program by a
//       second start, as a finger:// link is, and timed by the peer from its accept to the
//       program's close. Each start makes its first query a few seconds after its window is
//       up, as a person would, and a few more a second apart; once as a user meets them, once
//       with the machine's free memory settled before every query, as the paths above do.
//       It needs the private network of (d), and iproute2's ip.
//
// The reference is one UTF-8 decode of the 64 MiB into UTF-16, what QString::fromUtf8 does, into
// fresh memory taken the way the pane takes its own. Every run of (b), (c) and the reference,
// the first query of the process too, starts right after the benchmark has touched and given
// back more memory than any of them takes, so that each takes fresh memory of the kernel in the
// same state and pays for first touching it alike. That matters on a virtual machine: there the
// kernel hands memory that has lain free for some seconds back to the host, and writing to it
// again then costs many times what writing to memory freed a moment ago costs. What that costs
// on this machine is printed first. Each path runs several times, in rounds, and is given as
// median and spread; every target is printed beside its figure, with the ratio figure / target.
//
//   bench_pane [parts] [runs]      e.g. "bench_pane bc 9"; all parts and 7 runs by default
//                                  ((g) apart: "bench_pane g" runs it alone)

#include "benchfigures.h"
#include "linkednetwork.h"
#include "loopbackaddress.h"
#include "loopbackanswerserver.h"
#include "privatenetwork.h"

#include "client/answerdecoder.h"
#include "client/answerstream.h"
#include "client/fingerquery.h"
#include "client/querytext.h"
#include "pane/chunkmemory.h"
#include "pane/outputpane.h"
#include "platform/clientsocket.h"
#include "platform/fingerport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMouseEvent>
#include <QProcess>
#include <QScrollBar>
#include <QStringDecoder>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype AnswerBytes = qsizetype(64) * 1024 * 1024;
constexpr qsizetype ArrivalBytes = 4096;
constexpr qsizetype ReadAheadBytes = 65536; // what the finger query's socket reads at a turn
constexpr int LogLines = 100000;
const char FingerClient[] = "/usr/bin/finger";

void runEventsFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

double repaintMilliseconds(OutputPane &pane)
{
    QElapsedTimer clock;
    clock.start();
    pane.viewport()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

// Touches and gives back more memory than any measured path takes, so that the next path finds
// the kernel's free memory as recently used as every other path does; gives the seconds taken.
double settleMemory()
{
    constexpr size_t bytes = size_t(256) * 1024 * 1024;
    const Stopwatch watch;
    auto *memory = static_cast<char *>(ChunkMemory::allocate(bytes, true));
    for (size_t page = 0; page < bytes; page += 4096)
        memory[page] = 1;
    ChunkMemory::release(memory, bytes);
    return watch.wallSeconds();
}

void showPane(OutputPane &pane)
{
    pane.resize(800, 600);
    pane.show();
    runEventsFor(50);
}

// ---------------------------------------------------------------- (a) log lines -------------

void benchLogLines(int runs)
{
    std::vector<QString> lines;
    lines.reserve(LogLines);
    qint64 textBytes = 0;
    for (int i = 0; i < LogLines; ++i) {
        lines.push_back(QStringLiteral("Being fingered by 127.0.%1.%2").arg(i / 250).arg(i % 250));
        textBytes += lines.back().size() + 2; // ASCII, stored a byte a character
    }

    std::vector<double> seconds;
    double beyondText = 0;
    double paintMs = 0;
    for (int run = 0; run < runs; ++run) {
        OutputPane pane;
        showPane(pane);
        const long long before = residentBytes();
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < LogLines; ++i) {
            if (i % 2)
                pane.insertLineAtEnd(lines[size_t(i)]);
            else
                pane.appendLine(lines[size_t(i)]);
        }
        seconds.push_back(clock.nsecsElapsed() / 1e9);
        beyondText = qMax(beyondText, double(residentBytes() - before - textBytes) / LogLines);
        runEventsFor(50);
        paintMs = repaintMilliseconds(pane);
    }

    std::printf("(a) %d log lines, %.1f MB of text as stored\n", LogLines, textBytes / 1e6);
    reportSpread("    time to append them", spreadOf(seconds), "s", 0.1);
    report("    memory beyond their text, per line (most of any run)", beyondText, "bytes", 64);
    note("    repaint of a full view afterwards", paintMs, "ms");
}

// ---------------------------------------------------------------- the answer ----------------

QByteArray makeAnswer()
{
    QByteArray answer;
    answer.reserve(AnswerBytes);
    const QByteArray filler("The quick brown fox jumps over the lazy dog; finger answers go on. ");
    for (qint64 line = 0; answer.size() < AnswerBytes; ++line) {
        QByteArray text = QByteArray::number(line).rightJustified(10, '0') + ' ' + filler;
        text = text.leftJustified(80, '.', true);
        answer += text + "\r\n";
    }
    answer.truncate(AnswerBytes);
    return answer;
}

// The same lines, each coloured: its number in one of the eight colours, the rest in the pane's
// own, so that every line holds two SGR sequences. What shows is the answer above, character for
// character.
QByteArray colourAnswer(const QByteArray &answer)
{
    QByteArray coloured;
    coloured.reserve(answer.size() + answer.size() / 8);
    qsizetype line = 0;
    for (qsizetype start = 0; start < answer.size(); ++line) {
        const qsizetype lineEnd = answer.indexOf('\n', start);
        const qsizetype end = lineEnd < 0 ? answer.size() : lineEnd + 1;
        const qsizetype number = qMin<qsizetype>(10, end - start);
        coloured += "\x1b[3" + QByteArray::number(line % 8) + 'm';
        coloured += answer.mid(start, number) + "\x1b[0m";
        coloured += answer.mid(start + number, end - start - number);
        start = end;
    }
    return coloured;
}

// Wall time, and the processor time of the thread that does the work (of the whole process, for
// the finger client).
struct Timing
{
    double wall = 0;
    double processor = 0;
};

Timing timingOf(const Stopwatch &watch)
{
    return {watch.wallSeconds(), watch.threadSeconds()};
}

struct Run
{
    Timing time;
    double memoryRatio = 0; // growth of the resident peak / answer bytes
};

// How far the resident memory peaks above where it was when the watch began, for the answer's
// bytes. Nothing is handed back to the system first: that would have the path fault in again,
// while it is timed, memory its process would have kept.
class MemoryWatch
{
public:
    MemoryWatch() : before(residentBytesAsIs()) { resetPeakResident(); }
    double growthRatio() const
    {
        return double(peakResidentBytes() - before) / double(AnswerBytes);
    }

private:
    long long before;
};

// One decode of the whole answer into fresh memory taken as the pane takes its chunks; then,
// for comparison, the same into that memory once more, now warm.
struct ReferenceRun
{
    Timing fresh;
    double warm = 0;
};

ReferenceRun referenceDecode(const QByteArray &answer)
{
    const size_t bytes = size_t(answer.size()) * sizeof(char16_t);
    void *memory = ChunkMemory::allocate(bytes, true);
    auto *out = static_cast<QChar *>(memory);
    ReferenceRun run;
    for (const bool fresh : {true, false}) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        const Stopwatch watch;
        const QChar *end = decoder.appendToBuffer(out, answer);
        if (fresh)
            run.fresh = timingOf(watch);
        else
            run.warm = watch.wallSeconds();
        if (end - out != answer.size())
            std::printf("the reference decoded to %lld characters\n", qlonglong(end - out));
    }
    ChunkMemory::release(memory, bytes);
    return run;
}

double plainFromUtf8(const QByteArray &answer)
{
    QElapsedTimer clock;
    clock.start();
    const QString text = QString::fromUtf8(answer);
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (text.size() != answer.size())
        std::printf("QString::fromUtf8 gave %lld characters\n", qlonglong(text.size()));
    return seconds;
}

void checkPane(const OutputPane &pane, const char *path, const QString &status = QString())
{
    if (pane.paneText().length() != AnswerBytes || !pane.isScrolledToEnd())
        std::printf("%s: the pane holds %lld characters, expected %lld %s\n", path,
                    qlonglong(pane.paneText().length()), qlonglong(AnswerBytes),
                    qPrintable(status));
}

// ---------------------------------------------------------------- (b) decoder into pane ------

// Arrivals come as the finger query takes them from its socket: a turn of the event loop reads
// up to 64 KiB, handed on in arrivals of 4 KiB, and the pane's batched repaints run between the
// turns as they do while a real answer streams in. The arrivals are the answer's own bytes, as
// the socket leaves them; show() takes each to the pane, finish() the end of the answer.
template<typename Show, typename Finish>
Run feedPane(OutputPane &pane, const QByteArray &answer, bool pointerOver, const char *label,
             Show show, Finish finish)
{
    pane.clear();
    if (pointerOver) {
        const QPoint middle = pane.viewport()->rect().center();
        QMouseEvent move(QEvent::MouseMove, middle, pane.viewport()->mapToGlobal(middle),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(pane.viewport(), &move);
    } else {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(pane.viewport(), &leave);
    }
    settleMemory();
    const MemoryWatch memory;
    qsizetype offset = 0;
    QEventLoop loop;
    QTimer feeder;
    feeder.setInterval(0);
    QObject::connect(&feeder, &QTimer::timeout, &loop, [&] {
        const qsizetype turnEnd = qMin(offset + ReadAheadBytes, answer.size());
        while (offset < turnEnd) {
            const qsizetype size = qMin(ArrivalBytes, turnEnd - offset);
            show(QByteArray::fromRawData(answer.constData() + offset, size));
            offset += size;
        }
        if (offset >= answer.size()) {
            finish();
            feeder.stop();
            loop.quit();
        }
    });
    const Stopwatch watch;
    feeder.start();
    loop.exec();
    Run run {timingOf(watch), 0};
    run.memoryRatio = memory.growthRatio();
    runEventsFor(30);
    checkPane(pane, label);
    return run;
}

// The answer decoded as the pane shows it with Show Colours off.
Run paneDecode(OutputPane &pane, const QByteArray &answer, bool pointerOver)
{
    // A byte shows as four characters at most.
    AnswerStream stream(4 * answer.size() + 1);
    return feedPane(
        pane, answer, pointerOver, "(b)",
        [&](const QByteArray &bytes) { pane.appendArrival(stream.take(bytes)); },
        [&] { pane.appendArrival(stream.finish()); });
}

// With Show Colours on: the arrivals go through the answer stream, which takes the SGR sequences
// out, and the pane keeps their colours beside the text.
Run paneDecodeColours(OutputPane &pane, const QByteArray &answer)
{
    AnswerStream stream(answer.size() + 1, AnswerStream::Colours::Shown);
    return feedPane(
        pane, answer, false, "(b) with colours",
        [&](const QByteArray &bytes) { pane.appendArrival(stream.take(bytes)); },
        [&] { pane.appendArrival(stream.finish()); });
}

// ---------------------------------------------------------------- (c) the finger query -------

struct Client
{
    ClientSocket socket;
    FingerQuery query {&socket};
};

Run paneFromLoopback(OutputPane &pane, Client &client, quint16 port)
{
    pane.clear();
    settleMemory();
    const MemoryWatch memory;
    QEventLoop loop;
    QString lastStatus;
    const QMetaObject::Connection shown = QObject::connect(&client.query, &FingerQuery::textArrived,
                                                           &pane, &OutputPane::appendArrival);
    const QMetaObject::Connection status =
        QObject::connect(&client.query, &FingerQuery::statusChanged, &loop,
                         [&lastStatus](const QString &text) { lastStatus = text; });
    const QMetaObject::Connection finished =
        QObject::connect(&client.query, &FingerQuery::finished, &loop, &QEventLoop::quit);
    const Stopwatch watch;
    client.query.start(
        FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"), QStringLiteral("bench"),
        FingerQuery::target(FingerQuery::Kind::Short, QStringLiteral("127.0.0.1"), port));
    loop.exec();
    Run run {timingOf(watch), 0};
    run.memoryRatio = memory.growthRatio();
    for (const auto &connection : {shown, status, finished})
        QObject::disconnect(connection);
    runEventsFor(30);
    checkPane(pane, "(c)", lastStatus);
    return run;
}

// What the transfer itself costs: the kernel's loopback and the server, read by a plain blocking
// recv loop, 64 KiB at a call, into one buffer.
double plainRecv(quint16 port)
{
    const Stopwatch watch;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopbackAddress(port);
    long long received = 0;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::send(fd, "bench\r\n", 7, MSG_NOSIGNAL) == 7) {
        std::vector<char> buffer(static_cast<size_t>(ReadAheadBytes));
        ssize_t got = 0;
        while ((got = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0)
            received += got;
    }
    if (fd >= 0)
        close(fd);
    if (received != AnswerBytes)
        std::printf("the plain recv loop read %lld bytes\n", received);
    return watch.wallSeconds();
}

// What reading the answer costs by itself: a bare socket, the same 4 KiB arrivals, nothing done
// with them.
double bareSocket(quint16 port)
{
    QTcpSocket socket;
    socket.setReadBufferSize(ArrivalBytes);
    QEventLoop loop;
    qint64 received = 0;
    QObject::connect(&socket, &QTcpSocket::connected, &loop,
                     [&socket] { socket.write("bench\r\n"); });
    QObject::connect(&socket, &QTcpSocket::readyRead, &loop,
                     [&] { received += socket.read(socket.bytesAvailable()).size(); });
    QObject::connect(&socket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    socket.connectToHost(QHostAddress::LocalHost, port);
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    if (received != AnswerBytes)
        std::printf("the bare socket read %lld bytes\n", qlonglong(received));
    return seconds;
}

// ---------------------------------------------------------------- (d) Debian's finger ---------

// Runs the finger client for the answer on port 79 with its output going to the given file
// descriptor; gives back its times, the wall time negative if it failed. It is spawned, not
// forked: a fork would mark every page of this process copy-on-write, and the paths measured
// after it would fault on pages they already had.
Timing runFingerClient(int output)
{
    const Stopwatch watch;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    char name[] = "finger";
    char user[] = "bench@127.0.0.1";
    char *arguments[] = {name, user, nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, FingerClient, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {-1, 0};
    int status = 0;
    rusage usage {};
    if (wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {-1, 0};
    return {watch.wallSeconds(),
            double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6};
}

// Whether the finger client shows the whole answer: its output is counted through a pipe.
bool fingerClientShowsTheAnswer(long long *shownBytes)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0)
        return false;
    std::thread reader([&] {
        char buffer[65536];
        ssize_t got = 0;
        while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            *shownBytes += got;
    });
    const bool ran = runFingerClient(pipeEnds[1]).wall >= 0;
    close(pipeEnds[1]);
    reader.join();
    close(pipeEnds[0]);
    // It turns each CR LF into LF and prints a line about the host first.
    return ran && *shownBytes >= AnswerBytes - AnswerBytes / 80 && *shownBytes < AnswerBytes * 2;
}

// ---------------------------------------------------------------- the answer paths ------------

struct Samples
{
    std::vector<double> wall;
    std::vector<double> processor;
    void add(const Timing &time)
    {
        wall.push_back(time.wall);
        processor.push_back(time.processor);
    }
};

void noteTimes(const char *path, const Samples &samples, const char *whose = "the GUI thread's")
{
    const std::string name(path);
    noteSpread((name + " time").c_str(), spreadOf(samples.wall), "s");
    noteSpread((name + ", " + whose + " processor time").c_str(), spreadOf(samples.processor), "s");
}

// The target is for wall times; processor times, which a busy machine disturbs less, are shown
// beside it.
void compare(const char *figure, const Samples &path, const Samples &other, double target)
{
    const std::string name(figure);
    report((name + ", wall time medians").c_str(),
           spreadOf(path.wall).median / spreadOf(other.wall).median, "x", target);
    note((name + ", processor time medians").c_str(),
         spreadOf(path.processor).median / spreadOf(other.processor).median, "x");
}

void benchAnswer(const QString &parts, int runs, bool port79, const std::string &why)
{
    const QByteArray answer = makeAnswer();
    const QByteArray coloured = parts.contains(u'b') ? colourAnswer(answer) : QByteArray();
    LoopbackAnswerServer server(answer);
    if (!server.start(port79 ? FingerPort : 0)) {
        std::printf("the loopback server could not listen\n");
        return;
    }
    std::printf("%.0f MiB answer of 80-character CR LF lines, %d runs of each path in rounds\n",
                AnswerBytes / 1048576.0, runs);

    bool withFinger = parts.contains(u'd');
    if (withFinger && !port79) {
        std::printf("(d) skipped: no network namespace of its own for port 79 (%s)\n", why.c_str());
        withFinger = false;
    } else if (withFinger && access(FingerClient, X_OK) != 0) {
        std::printf("(d) skipped: %s is not installed (Debian package finger)\n", FingerClient);
        withFinger = false;
    }
    long long fingerShown = 0;
    if (withFinger && !fingerClientShowsTheAnswer(&fingerShown)) {
        std::printf("(d) skipped: the finger client did not show the answer (%lld bytes)\n",
                    fingerShown);
        withFinger = false;
    }
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);

    OutputPane pane;
    showPane(pane);
    Client client;
    Samples reference, decoded, decodedLinks, queried, finger, colours, colourful;
    std::vector<double> warmReference, plain, bare, transfer;
    double firstTransfer = 0;
    double decodedMemory = 0;
    double colourMemory = 0;
    double queriedMemory = 0;
    Timing firstQuery;
    const double firstSettle = settleMemory();
    std::vector<double> settles;
    for (int round = 0; round < runs; ++round) {
        if (parts.contains(u'c')) {
            // The server's first answer costs it more than its later ones, whoever reads it; a
            // remote host's would not be in this process at all. The other readers go first.
            const double seconds = plainRecv(server.port());
            if (round == 0)
                firstTransfer = seconds;
            else
                transfer.push_back(seconds);
            bare.push_back(bareSocket(server.port()));
            const Run run = paneFromLoopback(pane, client, server.port());
            if (round == 0)
                firstQuery = run.time;
            else
                queried.add(run.time);
            queriedMemory = qMax(queriedMemory, run.memoryRatio);
        }
        if (withFinger)
            finger.add(runFingerClient(devNull));
        pane.clear();
        settles.push_back(settleMemory());
        const ReferenceRun referenceRun = referenceDecode(answer);
        reference.add(referenceRun.fresh);
        warmReference.push_back(referenceRun.warm);
        if (parts.contains(u'b')) {
            // Without and with the pointer over the pane, each first in every other round.
            for (int turn = 0; turn < 2; ++turn) {
                const bool pointerOver = (turn + round) % 2 == 1;
                const Run run = paneDecode(pane, answer, pointerOver);
                (pointerOver ? decodedLinks : decoded).add(run.time);
                decodedMemory = qMax(decodedMemory, run.memoryRatio);
            }
            colours.add(paneDecodeColours(pane, answer).time);
            const Run run = paneDecodeColours(pane, coloured);
            colourful.add(run.time);
            colourMemory = qMax(colourMemory, run.memoryRatio);
        }
        plain.push_back(plainFromUtf8(answer));
    }
    close(devNull);
    pane.clear();

    std::printf("fresh memory on this machine: touching and giving back 256 MiB\n");
    note("    the first time, at the start of the process", firstSettle, "s");
    noteSpread("    each time afterwards", spreadOf(settles), "s");
    std::printf("reference: one UTF-8 decode of the answer into fresh memory taken as the pane "
                "takes it\n");
    noteTimes("    reference", reference);
    noteSpread("    the same into that memory again, warm", spreadOf(warmReference), "s");
    noteSpread("    QString::fromUtf8 as it comes (fresh 4 KiB pages)", spreadOf(plain), "s");
    if (withFinger) {
        std::printf("(d) Debian's finger client, the same answer from the same server, to "
                    "/dev/null (%lld bytes shown)\n",
                    fingerShown);
        noteTimes("    finger client", finger, "the client's");
    }
    if (!decoded.wall.empty()) {
        std::printf(
            "(b) 4 KiB arrivals, 64 KiB a turn, through the answer decoder into a shown pane\n");
        noteTimes("    pane path", decoded);
        compare("    pane path / reference", decoded, reference, 2.0);
        noteTimes("    pane path, pointer over it", decodedLinks);
        compare("    pointer over it / away: link detection", decodedLinks, decoded, 1.05);
        report("    resident memory peak growth / answer bytes (most of any run)", decodedMemory,
               "x", 2.5);
        std::printf("(b) with Show Colours on, beside the pane path above\n");
        noteTimes("    the same answer", colours);
        compare("    the same answer / reference", colours, reference, 2.0);
        note("    the same answer / pane path, wall time medians",
             spreadOf(colours.wall).median / spreadOf(decoded.wall).median, "x");
        std::printf("    an answer with two colour changes in every line (%.1f MiB with its "
                    "sequences, %lld of them)\n",
                    coloured.size() / 1048576.0, qlonglong(coloured.count("\x1b[")));
        noteTimes("    coloured answer", colourful);
        // No target: it does several times the work of the plain path, a sequence in every
        // forty bytes; the figure is beside the plain one for comparison.
        note("    coloured answer / reference, wall time medians",
             spreadOf(colourful.wall).median / spreadOf(reference.wall).median, "x");
        note("    coloured answer / pane path, wall time medians",
             spreadOf(colourful.wall).median / spreadOf(decoded.wall).median, "x");
        report("    coloured answer: resident memory peak growth / answer bytes (most of any run)",
               colourMemory, "x", 2.5);
    }
    if (!queried.wall.empty()) {
        std::printf("(c) streamed from a loopback server through the finger query into a shown "
                    "pane, the first query of this process apart (see (f))\n");
        noteTimes("    pane path", queried);
        noteSpread("    the transfer alone, a plain recv loop", spreadOf(transfer), "s");
        note("    the server's first answer, read by that loop", firstTransfer, "s");
        noteSpread("    a bare QTcpSocket reading the same 4 KiB arrivals", spreadOf(bare), "s");
        compare("    pane path / reference", queried, reference, 2.0);
        if (withFinger)
            compare("    pane path / finger client", queried, finger, 1.0);
        note("    first query of this process, wall time (see (f))", firstQuery.wall, "s");
        note("    first query of this process, processor time of the GUI thread",
             firstQuery.processor, "s");
        report("    resident memory peak growth / answer bytes (most of any run)", queriedMemory,
               "x", 2.5);
    }
}

// ---------------------------------------------------------------- (w) wrapped lines -----------

// The pane's width in the window as it opens, 469 x 238, frame and scroll bar included.
constexpr int WindowPaneWidth = 469;
constexpr int ResizeSteps = 20;

void benchWrap(int runs)
{
    const QByteArray answer = makeAnswer();
    // A child of a shown widget takes a resize at once, as the pane does inside the window.
    QWidget window;
    window.resize(800, 600);
    OutputPane pane(&window);
    pane.resize(WindowPaneWidth, 300);
    window.show();
    runEventsFor(50);
    Samples unwrapped, wrapped;
    std::vector<double> resizes;
    for (int round = 0; round < runs; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool wrap = (turn + round) % 2 == 1;
            pane.setWrapLongLines(wrap);
            (wrap ? wrapped : unwrapped).add(paneDecode(pane, answer, false).time);
        }
        pane.setWrapLongLines(true);
        runEventsFor(30);
        for (int step = 0; step < ResizeSteps; ++step) {
            const int width = WindowPaneWidth + (step % 2 == 0 ? -37 : 0) + step;
            const Stopwatch watch;
            pane.resize(width, 300);
            pane.viewport()->repaint();
            resizes.push_back(watch.wallSeconds() * 1000);
        }
    }
    const qsizetype columns = pane.layout().wrapColumns();
    const qsizetype rows = pane.layout().rowCount(0);

    // The worst case beside it: the same characters as one line, its line ends made blanks, so
    // that a resize wraps all of it again.
    pane.clear();
    QByteArray oneLine = answer;
    oneLine.replace("\r\n", "  ");
    pane.appendArrival(ArrivedText(QString::fromLatin1(oneLine)));
    runEventsFor(30);
    std::vector<double> lineResizes;
    for (int step = 0; step < 4; ++step) {
        const Stopwatch watch;
        pane.resize(WindowPaneWidth + (step % 2 == 0 ? -37 : 0), 300);
        pane.viewport()->repaint();
        lineResizes.push_back(watch.wallSeconds() * 1000);
    }
    pane.clear();

    std::printf("(w) Wrap Long Lines, the answer of (b) into a pane %d pixels wide (%lld columns "
                "wrapped, %lld rows a line)\n",
                WindowPaneWidth, qlonglong(columns), qlonglong(rows));
    noteTimes("    pane path, unwrapped", unwrapped);
    noteTimes("    pane path, wrapped", wrapped);
    compare("    wrapped / unwrapped", wrapped, unwrapped, 1.2);
    std::printf("    with the whole answer in the pane, wrapped: %d resize steps a round\n",
                ResizeSteps);
    reportSpread("    resize, laid out and repainted", spreadOf(resizes), "ms", 50);
    noteSpread("    the same characters as one line: resize", spreadOf(lineResizes), "ms");
}

// ---------------------------------------------------------------- (f) the first query ---------

const char FirstQueryArgument[] = "--first-query";
constexpr int LaterQueries = 4;

// In a process of its own: the first query of the answer, then the later ones, each after the
// memory is settled; prints "first <seconds> later <median seconds>".
int firstQueryOfThisProcess()
{
    const QByteArray answer = makeAnswer();
    LoopbackAnswerServer server(answer);
    if (!server.start(0))
        return 1;
    plainRecv(server.port()); // the server's own first answer, as in (c)
    OutputPane pane;
    showPane(pane);
    Client client;
    double first = 0;
    std::vector<double> later;
    for (int query = 0; query <= LaterQueries; ++query) {
        const double seconds = paneFromLoopback(pane, client, server.port()).time.wall;
        if (query == 0)
            first = seconds;
        else
            later.push_back(seconds);
    }
    std::printf("first %.6f later %.6f\n", first, spreadOf(later).median);
    return 0;
}

void benchFirstQueries(int runs)
{
    std::vector<double> first, later, ratios;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QString::fromLatin1(FirstQueryArgument)});
        double firstSeconds = 0;
        double laterSeconds = 0;
        if (!process.waitForFinished(120000)
            || std::sscanf(process.readAllStandardOutput().constData(), "first %lf later %lf",
                           &firstSeconds, &laterSeconds)
                   != 2) {
            std::printf("(f) a run gave no figures\n");
            continue;
        }
        first.push_back(firstSeconds);
        later.push_back(laterSeconds);
        ratios.push_back(firstSeconds / laterSeconds);
    }
    if (first.empty())
        return;
    std::printf("(f) the first query of a process, %d processes of their own, each then making %d "
                "more\n",
                int(first.size()), LaterQueries);
    noteSpread("    first query, wall time", spreadOf(first), "s");
    noteSpread("    median of the later ones in the same process", spreadOf(later), "s");
    noteSpread("    first / later, each process", spreadOf(ratios), "x");
    report("    first query / later ones, wall time medians",
           spreadOf(first).median / spreadOf(later).median, "x", 1.25);
}

// ---------------------------------------------------------------- (g) the real program -------

constexpr int ProgramStarts = 7;           // of each kind, whatever the runs of the other parts
constexpr int ProgramQueries = 5;          // in each start: the first and four later ones
constexpr int SecondsBeforeFirstQuery = 3; // a person types the host meanwhile
constexpr int MillisecondsBetweenQueries = 1000;

// The program with a home, settings and runtime folder of its own, started and ended here, and
// second starts of it that hand it their query. Spawned, not forked, as the finger client is.
class ProgramUnderTest
{
public:
    explicit ProgramUnderTest(const QString &home)
    {
        const QByteArray folder = home.toLocal8Bit();
        const QByteArray runtime = folder + "/runtime";
        mkdir(runtime.constData(), 0700);
        socketPath = runtime + "/finger-wumble.socket";
        const char *own[] = {
            "HOME=", "XDG_CONFIG_HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR="};
        for (char **variable = environ; *variable; ++variable) {
            bool replaced = false;
            for (const char *name : own)
                replaced = replaced || std::strncmp(*variable, name, std::strlen(name)) == 0;
            if (!replaced)
                environment.emplace_back(*variable);
        }
        for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment.push_back(std::string(name) + "=" + folder.toStdString());
        environment.push_back("XDG_RUNTIME_DIR=" + runtime.toStdString());
    }
    ~ProgramUnderTest() { stop(); }

    // Starts it and waits until its window is up and takes handed queries.
    bool start()
    {
        running = spawn({});
        for (int tries = 0; isRunning() && tries < 3000; ++tries) {
            if (access(socketPath.constData(), F_OK) == 0 && runToEnd({}))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // A second start that hands the running program its query; true when it did. Without a
    // running program it would become one itself, and never end.
    bool handOver(const std::string &query) { return isRunning() && runToEnd({query}); }

    void stop()
    {
        if (running <= 0)
            return;
        kill(running, SIGTERM); // a logout's end: it stores its settings and goes
        waitpid(running, nullptr, 0);
        running = -1;
    }

private:
    bool isRunning()
    {
        if (running > 0 && waitpid(running, nullptr, WNOHANG) == running)
            running = -1;
        return running > 0;
    }

    pid_t spawn(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), FW_PROGRAM);
        std::vector<char *> argv;
        for (std::string &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &variable : environment)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t child = -1;
        const int spawned =
            posix_spawn(&child, FW_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return spawned == 0 ? child : -1;
    }

    bool runToEnd(const std::vector<std::string> &arguments)
    {
        const pid_t child = spawn(arguments);
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)
               && WEXITSTATUS(status) == 0;
    }

    std::vector<std::string> environment;
    QByteArray socketPath;
    pid_t running = -1;
};

// The seconds each query of one start took, as the peer saw them; empty if the start failed.
std::vector<double> queriesOfOneStart(LoopbackAnswerServer &peer, bool settleFirst)
{
    QTemporaryDir home;
    if (!home.isValid())
        return {};
    ProgramUnderTest program(home.path());
    if (!program.start())
        return {};
    std::this_thread::sleep_for(std::chrono::seconds(SecondsBeforeFirstQuery));
    std::vector<double> seconds;
    const std::string query = std::string("bench@") + LinkedPeerAddress;
    for (int number = 0; number < ProgramQueries; ++number) {
        if (number > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(MillisecondsBetweenQueries));
        const size_t before = peer.servedSeconds().size();
        if (settleFirst)
            settleMemory();
        if (!program.handOver(query))
            return {};
        for (int tries = 0; peer.servedSeconds().size() == before; ++tries) {
            if (tries > 12000)
                return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        seconds.push_back(peer.servedSeconds().back());
    }
    program.stop();
    return seconds;
}

void reportFirstAgainstLater(const std::vector<std::vector<double>> &starts)
{
    std::vector<double> first, later, ratios;
    for (const std::vector<double> &queries : starts) {
        const double laterMedian =
            spreadOf(std::vector<double>(queries.begin() + 1, queries.end())).median;
        first.push_back(queries.front());
        later.push_back(laterMedian);
        ratios.push_back(queries.front() / laterMedian);
    }
    noteSpread("        first query, wall time", spreadOf(first), "s");
    noteSpread("        median of the later ones of the same start", spreadOf(later), "s");
    noteSpread("        first / later, each start", spreadOf(ratios), "x");
    report("        first query / later ones, wall time medians",
           spreadOf(first).median / spreadOf(later).median, "x", 1.25);
}

void benchRealProgram(bool port79, const std::string &why)
{
    if (!port79) {
        std::printf("(g) skipped: no network namespace of its own for port 79 (%s)\n", why.c_str());
        return;
    }
    if (access(FW_PROGRAM, X_OK) != 0) {
        std::printf("(g) skipped: the program %s is not built\n", FW_PROGRAM);
        return;
    }
    std::string linkProblem;
    const int listener = listenInLinkedNamespace(FingerPort, &linkProblem);
    if (listener < 0) {
        std::printf("(g) skipped: no linked network for the peer (%s)\n", linkProblem.c_str());
        return;
    }
    LoopbackAnswerServer peer(makeAnswer());
    peer.serveOn(listener);

    std::vector<std::vector<double>> asMet, settled;
    for (int start = 0; start < ProgramStarts; ++start) {
        // The two kinds in turn, each first in every other round.
        for (int turn = 0; turn < 2; ++turn) {
            const bool settle = (turn + start) % 2 == 1;
            const std::vector<double> queries = queriesOfOneStart(peer, settle);
            if (queries.size() != size_t(ProgramQueries)) {
                std::printf("(g) a start of the program gave no figures\n");
                continue;
            }
            (settle ? settled : asMet).push_back(queries);
        }
    }
    // What fresh memory costs here when it has lain free as long as the first query's had,
    // and when it was given back a moment before, as a later query's was.
    settleMemory();
    std::this_thread::sleep_for(std::chrono::seconds(SecondsBeforeFirstQuery));
    const double afterRest = settleMemory();
    const double afterUse = settleMemory();

    std::printf("(g) the real program (%s) on the %s platform, %d starts of each kind, %d queries "
                "in each: the first %d s after its window is up, the later ones %d ms apart\n",
                FW_PROGRAM, qPrintable(QGuiApplication::platformName()), ProgramStarts,
                ProgramQueries, SecondsBeforeFirstQuery, MillisecondsBetweenQueries);
    if (!asMet.empty()) {
        std::printf("    as a user meets them\n");
        reportFirstAgainstLater(asMet);
    }
    if (!settled.empty()) {
        std::printf("    with the machine's free memory settled before every query, as in (b), "
                    "(c) and (f): what the program itself pays once\n");
        reportFirstAgainstLater(settled);
    }
    // A later query takes the memory the pane gave back when it cleared the answer before.
    std::printf("    fresh memory on this machine: touching and giving back 256 MiB\n");
    note("        after lying free 3 s, as a first query finds it", afterRest, "s");
    note("        given back a moment before, as a later query finds it", afterUse, "s");
}

} // namespace

int main(int argc, char *argv[])
{
    useOffscreenWithoutDisplay();
    if (argc == 2 && std::strcmp(argv[1], FirstQueryArgument) == 0) {
        QApplication app(argc, argv);
        return firstQueryOfThisProcess();
    }
    // Before any thread exists: the namespace is this thread's and its children's.
    std::string why;
    const bool port79 = enterPrivateNetwork(&why);
    QApplication app(argc, argv);
    QString parts;
    int runs = 7;
    for (const QString &argument : QCoreApplication::arguments().mid(1)) {
        bool number = false;
        const int value = argument.toInt(&number);
        if (number)
            runs = qMax(1, value);
        else
            parts += argument;
    }
    if (parts.isEmpty())
        parts = QStringLiteral("abcdfwg");

    printLoad("at the start");
    if (parts.contains(u'a'))
        benchLogLines(runs);
    if (parts.contains(u'b') || parts.contains(u'c') || parts.contains(u'd'))
        benchAnswer(parts, runs, port79, why);
    if (parts.contains(u'f'))
        benchFirstQueries(runs);
    if (parts.contains(u'w'))
        benchWrap(runs);
    if (parts.contains(u'g'))
        benchRealProgram(port79, why);
    printLoad("at the end");
    return 0;
}
