#include "listeningsocket.h"

#include <QTcpServer>
#include <QTimer>

#include <unistd.h>

// Keeps each accepted descriptor as a bare handle instead of wrapping it in a QTcpSocket, so
// that the slot that takes the caller owns the connection from its first byte.
class ListeningSocket::Server final : public QTcpServer
{
public:
    explicit Server(ListeningSocket *listener) : owner(listener) {}

protected:
    void incomingConnection(qintptr handle) override { owner->enqueue(handle); }

private:
    ListeningSocket *owner;
};

// A burst of callers larger than Qt's default queue of 50 would otherwise be refused by the
// system and retried by the callers' kernels only after a second or more.
static constexpr int ListenBacklog = 1024;
// After the system refused an accept (out of descriptors, say), try again after this pause.
static constexpr int AcceptRetryMs = 100;

ListeningSocket::ListeningSocket(QObject *parent)
    : QObject(parent), server(std::make_unique<Server>(this))
{
    connect(server.get(), &QTcpServer::acceptError, this, [this] {
        // Qt stops accepting after such an error; the callers still queue in the system.
        QTimer::singleShot(AcceptRetryMs, this, [this] {
            if (waiting.size() < MaxWaiting)
                server->resumeAccepting();
        });
    });
}

ListeningSocket::~ListeningSocket()
{
    server->close();
    for (qintptr handle : std::as_const(waiting))
        ::close(int(handle));
}

bool ListeningSocket::listen(const QHostAddress &address, quint16 port)
{
    server->setListenBacklogSize(ListenBacklog);
    return server->listen(address, port);
}

bool ListeningSocket::isListening() const
{
    return server->isListening();
}

QString ListeningSocket::errorString() const
{
    return server->errorString();
}

quint16 ListeningSocket::localPort() const
{
    return server->serverPort();
}

int ListeningSocket::waitingCount() const
{
    return int(waiting.size());
}

bool ListeningSocket::handOver(qintptr handle)
{
    if (!waiting.removeOne(handle))
        return false;
    if (waiting.size() < MaxWaiting && server->isListening())
        server->resumeAccepting();
    return true;
}

void ListeningSocket::offerWaiting()
{
    // An accept handler may free a slot and land here again; the outer loop goes on anyway.
    if (offering)
        return;
    offering = true;
    while (!waiting.isEmpty()) {
        const qintptr oldest = waiting.first();
        emit callerWaiting(oldest);
        if (!waiting.isEmpty() && waiting.first() == oldest)
            break; // not taken: no slot is free, so the rest wait as well
    }
    offering = false;
}

void ListeningSocket::enqueue(qintptr handle)
{
    waiting.append(handle);
    if (waiting.size() >= MaxWaiting)
        server->pauseAccepting();
    offerWaiting();
}
