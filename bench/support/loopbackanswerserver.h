#pragma once

#include <QByteArray>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A finger server on the loopback interface, in a thread of its own as a remote host would be,
// and as plain as a server can be, so that what is measured is the client. It serves callers one
// after another: reads the query line, sends the answer (or the same block over and over until
// the caller goes), shuts its sending side and reads until the caller closes, which Debian's
// finger client needs, as it writes its query in pieces.
class LoopbackAnswerServer
{
public:
    enum class Mode { Once, Endless };

    explicit LoopbackAnswerServer(QByteArray answer, Mode mode = Mode::Once);
    ~LoopbackAnswerServer();
    LoopbackAnswerServer(const LoopbackAnswerServer &) = delete;
    LoopbackAnswerServer &operator=(const LoopbackAnswerServer &) = delete;

    // Listens on 127.0.0.1 at this port, or at a free one for 0; false if it cannot.
    bool start(quint16 port = 0);
    // Serves the callers of a socket that listens already, somewhere else than on 127.0.0.1
    // (another network namespace, say); the server closes it.
    void serveOn(int listeningSocket);
    quint16 port() const { return listeningPort; }
    // Bytes sent to the callers so far.
    long long bytesSent() const { return sent; }
    // For each caller so far, how long it took from the server's accept to the caller's close,
    // in seconds: what the caller took to take the answer, as seen from outside it.
    std::vector<double> servedSeconds() const;

private:
    void serve();
    void answer(int caller);

    const QByteArray reply;
    const Mode mode;
    int listener = -1;
    quint16 listeningPort = 0;
    std::atomic<bool> stopping {false};
    std::atomic<long long> sent {0};
    mutable std::mutex servedLock;
    std::vector<double> served;
    std::thread thread;
};
