// Fairness of the finger server between callers from different addresses. Host A (127.0.0.2)
// holds 1,000 idle connections, opening a new one for each the server closes, and floods with
// 20 connections that each send a query line, read the reply and start again; host B
// (127.0.0.3) makes 200 requests one after another. First A runs alone, then A and B together.
// Prints B's median and worst answer time, B's failures and A's rate beside A's rate alone,
// each beside its target.
//
//   bench_fairness

#include "benchfigures.h"

#include "platform/descriptorlimit.h"
#include "platform/peernamelookup.h"
#include "profile/fingervalues.h"
#include "server/fingerreply.h"
#include "server/fingerserver.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

// Main raises the descriptor limit before these are opened, because client and server ends live in
// one process: 1,000 idle, 20 flooding and 1 visitor connection make up to 2 × 1,021 = 2,042
// sockets.
constexpr int IdleConnections = 1000;
constexpr int FloodConnections = 20;
constexpr int Requests = 200;
constexpr double AloneSeconds = 10;
constexpr double TargetWorstMs = 100;
constexpr double TargetRateRatio = 0.5;

// The server's log has no names to wait for: callers are logged by address at once.
class NoNames final : public PeerNameLookup
{
public:
    // An optional that holds an empty QString counts as an answer, unlike nullopt, which would
    // mean the name is still unknown.
    std::optional<QString> knownName(const QString &) const override { return QString(); }
    bool lookUp(const QString &) override { return false; }
};

// Seconds on the monotonic clock, which setting the system time does not move. Only differences
// between two calls mean anything.
double now()
{
    timespec time {};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
}

// The load: every connection of both hosts on one epoll loop of its own thread.
class Load
{
public:
    explicit Load(quint16 serverPort) : port(serverPort) { poll = epoll_create1(EPOLL_CLOEXEC); }
    ~Load()
    {
        for (const auto &entry : connections)
            ::close(entry.first);
        ::close(poll);
    }

    // Runs on the driver thread and returns once B has 200 outcomes. A's connections stay open
    // through both phases, so the two rates differ by B's presence alone.
    void run()
    {
        for (int i = 0; i < IdleConnections; ++i)
            open(Role::Idle);
        for (int i = 0; i < FloodConnections; ++i)
            open(Role::Flood);
        runFor(2); // the idle connections settle in
        // Answers from the settling time are dropped, so the count and the clock start together.
        floodAnswers = 0;
        const double aloneStart = now();
        runFor(AloneSeconds);
        // Divides by the time really passed, since the last step can run past AloneSeconds.
        rateAlone = floodAnswers / (now() - aloneStart);

        floodAnswers = 0;
        const double togetherStart = now();
        // One open starts the whole chain: finish() opens B's next connection when the last one
        // ends, so B never has two at once.
        open(Role::Visitor);
        // Failures count as outcomes too: 197 answers and 3 failures end the loop.
        while (answerTimes.size() + std::size_t(visitorFailures) < std::size_t(Requests))
            step(0.1);
        rateTogether = floodAnswers / (now() - togetherStart);
    }

    double rateAlone = 0;
    double rateTogether = 0;
    std::vector<double> answerTimes; // B's, in milliseconds
    int visitorFailures = 0;

private:
    enum class Role { Idle, Flood, Visitor };
    struct Connection
    {
        Role role;
        // Taken just after connect is issued, so an answer time runs from there until the server's
        // close is seen.
        double started;
        std::size_t received = 0;
        bool sent = false;
    };

    void open(Role role)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            std::perror("socket");
            return;
        }
        sockaddr_in from {};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(role == Role::Visitor ? 0x7f000003 : 0x7f000002);
        sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(port);
        ::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from);
        ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
        epoll_event event {};
        // The socket turns writable when the non-blocking connect completes, which is the cue to
        // send. An idle connection never sends, so it waits only for the server to close it.
        event.events = role == Role::Idle ? uint32_t(EPOLLIN) : uint32_t(EPOLLIN | EPOLLOUT);
        event.data.fd = fd;
        epoll_ctl(poll, EPOLL_CTL_ADD, fd, &event);
        connections[fd] = {role, now()};
    }

    void finish(int fd, bool answered)
    {
        // A copy, because the erase below destroys the entry while role and start time are still
        // needed.
        const Connection connection = connections[fd];
        // The entry must go before open() runs: the kernel may hand the closed descriptor's number
        // straight to the new socket.
        connections.erase(fd);
        ::close(fd);
        switch (connection.role) {
        case Role::Idle:
            break;
        case Role::Flood:
            // A failed flood connection is replaced like an answered one but adds nothing to A's
            // rate.
            floodAnswers += answered ? 1 : 0;
            break;
        case Role::Visitor:
            if (answered)
                answerTimes.push_back((now() - connection.started) * 1000);
            else
                ++visitorFailures;
            // Returning here skips the reopening, so B stops at exactly 200 outcomes.
            if (answerTimes.size() + std::size_t(visitorFailures) >= std::size_t(Requests))
                return;
            break;
        }
        open(connection.role);
    }

    void runFor(double seconds)
    {
        const double end = now() + seconds;
        while (now() < end)
            step(end - now());
    }

    void step(double seconds)
    {
        epoll_event events[256];
        // The timeout is at least 1 ms: a remainder of 0.0004 s would truncate to 0 and make the
        // loop spin.
        const int ready = epoll_wait(poll, events, 256, std::max(1, int(seconds * 1000)));
        for (int i = 0; i < ready; ++i) {
            const int fd = events[i].data.fd;
            auto found = connections.find(fd);
            if (found == connections.end())
                continue;
            Connection &connection = found->second;
            if ((events[i].events & EPOLLOUT) && !connection.sent) {
                const char *line = connection.role == Role::Visitor ? "bob\r\n" : "\r\n";
                if (::send(fd, line, std::strlen(line), MSG_NOSIGNAL) < 0) {
                    // On EAGAIN, sent stays false and EPOLLOUT stays set, so a later step tries
                    // again. After finish() the connection reference is dead, hence the continue.
                    if (errno != EAGAIN)
                        finish(fd, false);
                    continue;
                }
                connection.sent = true;
                epoll_event event {};
                // EPOLLOUT is dropped once the query is out: a connected socket is nearly always
                // writable, and level-triggered epoll would wake at once every time.
                event.events = EPOLLIN;
                event.data.fd = fd;
                epoll_ctl(poll, EPOLL_CTL_MOD, fd, &event);
            }
            if (events[i].events & (EPOLLIN | EPOLLERR | EPOLLHUP)) {
                char buffer[4096];
                // One read per event is enough, as epoll reports the descriptor again while bytes
                // remain.
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got > 0) {
                    connection.received += std::size_t(got);
                } else if (got == 0 || errno != EAGAIN) {
                    // The server's close marks the end of a reply. A close after 120 bytes is an
                    // answer; a reset, or a close before any byte, is a failure.
                    finish(fd, got == 0 && connection.received > 0);
                }
            }
        }
    }

    quint16 port;
    int poll;
    std::unordered_map<int, Connection> connections;
    long long floodAnswers = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    descriptorlimit::raiseToHardLimit();
    QCoreApplication app(argc, argv);

    FingerValues values;
    values.realName = QStringLiteral("Ann Example");
    values.email = QStringLiteral("ann@example.org");
    values.homepage = QStringLiteral("http://example.org/");
    values.description = QStringLiteral("Plan: to be fair.");
    FingerServer server;
    NoNames names;
    server.setPeerNameLookup(&names);
    buildStartupReply(values);
    server.setReply(values.reply);
    long long logged = 0;
    QObject::connect(&server, &FingerServer::callerLogged, &server, [&logged] { ++logged; });
    QStringList closures;
    QObject::connect(&server, &FingerServer::closuresLogged, &server,
                     [&closures](const QString &line) { closures.append(line); });
    // Port 0 lets the system choose a free port, so serverPort() is meaningful only after this
    // succeeds.
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        std::printf("the server could not listen: %s\n", qPrintable(server.errorString()));
        return 1;
    }
    std::printf("bench_fairness: %d idle and %d flooding connections from 127.0.0.2, %d requests "
                "one after another from 127.0.0.3; waiting bound %d\n",
                IdleConnections, FloodConnections, Requests,
                descriptorlimit::waitingBound(descriptorlimit::currentLimit()));
    printLoad("before");

    Load load(server.serverPort());
    // The server works in this thread's event loop, so the load needs its own thread for both to
    // run at once.
    std::thread driver([&load] {
        load.run();
        // Queued, so that quit runs in the main thread's event loop rather than in the driver.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    app.exec();
    // The join must come before the results are read: Load's fields have no lock.
    driver.join();

    std::vector<double> times = load.answerTimes;
    std::sort(times.begin(), times.end());
    // With 200 times this is index 100, the upper of the two middle values. Failed requests are
    // not among the times, so these figures need the failure count beside them.
    const double median = times.empty() ? 0 : times[times.size() / 2];
    const double worst = times.empty() ? 0 : times.back();
    note("B: median answer time", median, "ms");
    report("B: worst answer time", worst, "ms", TargetWorstMs);
    report("B: failures", load.visitorFailures, "requests", 0);
    note("A: answers a second alone", load.rateAlone, "/s");
    note("A: answers a second beside B", load.rateTogether, "/s");
    report("A: rate beside B to rate alone",
           load.rateAlone > 0 ? load.rateTogether / load.rateAlone : 0, "", TargetRateRatio, true);
    note("callers logged", double(logged), "");
    printLoad("after");
    // The episode lines come once the closes have been quiet for a while; not waited for here.
    return 0;
}
