#include "listeningsocket.h"

#include "descriptorlimit.h"
#include "fingerport.h"
#include "listenersetup.h"
#include "porthelper.h"
#include "socketaddress.h"

#include <QTcpServer>
#include <QTimer>

#include <cerrno>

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

// Waiting callers are watched for what they send once more than this many wait.
static constexpr int WatchedFrom = 16;

// After the system refused an accept (out of descriptors, say), try again after this pause.
static constexpr int AcceptRetryMs = 100;

ListeningSocket::ListeningSocket(QObject *parent)
    : QObject(parent), server(std::make_unique<Server>(this)),
      waiting(descriptorlimit::waitingBound(descriptorlimit::currentLimit()), FairShare)
{
    connect(&sent, &ReadableWatch::readable, this, [this](qintptr handle) {
        waiting.markSent(handle);
        offerWaiting();
    });
    connect(server.get(), &QTcpServer::acceptError, this, [this] {
        // Qt stops accepting after such an error; the callers still queue in the system.
        QTimer::singleShot(AcceptRetryMs, this, [this] {
            if (server->isListening())
                server->resumeAccepting();
        });
    });
}

ListeningSocket::~ListeningSocket()
{
    server->close();
    while (const std::optional<qintptr> handle = waiting.next()) {
        waiting.remove(*handle);
        sent.forget(*handle);
        ::close(int(*handle));
    }
}

// The helper answers within milliseconds; this only bounds one that hangs.
static constexpr std::chrono::milliseconds PortHelperWait {2000};

namespace {

int listenOn(const QHostAddress &address, quint16 port, int *error)
{
    if (address == QHostAddress::Any)
        return listenersetup::listenOnAnyAddress(port, error);
    sockaddr_storage storage;
    const socklen_t length = socketaddress::toSockaddr(address, port, storage);
    return listenersetup::listenOnAddress(reinterpret_cast<const sockaddr *>(&storage), length,
                                          address == QHostAddress::AnyIPv6, error);
}

} // namespace

void ListeningSocket::setPortHelper(const QString &path)
{
    portHelper = path;
}

bool ListeningSocket::listen(const QHostAddress &address, quint16 port)
{
    failureText.clear();
    lastFailure = {};
    int error = 0;
    int descriptor = listenOn(address, port, &error);
    if (descriptor < 0) {
        failureText = QString::fromUtf8(listenersetup::failureText(error));
        lastFailure = ListenFailure::ownListen(error);
        // Only the privileged finger port on every address is the helper's to open.
        const bool helped = (error == EACCES || error == EPERM) && !portHelper.isEmpty()
                            && port == FingerPort && address == QHostAddress::Any;
        if (!helped)
            return false;
        const std::string path = portHelper.toStdString();
        const PortHelperAnswer answer = askPortHelper(path, PortHelperWait);
        if (answer.outcome != PortHelperAnswer::Outcome::Listening) {
            failureText = QString::fromStdString(
                portHelperFailureText(failureText.toStdString(), path, answer));
            lastFailure = ListenFailure::helperAnswer(error, answer);
            return false;
        }
        descriptor = answer.descriptor;
    }
    if (!server->setSocketDescriptor(descriptor)) {
        failureText = server->errorString();
        lastFailure = ListenFailure::ownListen(EBADF);
        ::close(descriptor);
        return false;
    }
    return true;
}

bool ListeningSocket::isListening() const
{
    return server->isListening();
}

QString ListeningSocket::errorString() const
{
    return failureText;
}

quint16 ListeningSocket::localPort() const
{
    return server->serverPort();
}

int ListeningSocket::waitingCount() const
{
    return waiting.waitingCount();
}

std::optional<AddressGroup> ListeningSocket::handOver(qintptr handle)
{
    std::optional<AddressGroup> group = waiting.take(handle);
    if (group)
        sent.forget(handle);
    return group;
}

void ListeningSocket::release(const AddressGroup &group)
{
    waiting.release(group);
}

void ListeningSocket::offerWaiting()
{
    // An accept handler may free a slot and land here again; the outer loop goes on anyway.
    if (offering)
        return;
    offering = true;
    while (const std::optional<qintptr> next = waiting.next()) {
        emit callerWaiting(*next);
        if (waiting.next() == next)
            break; // not taken: no slot is free, so the rest wait as well
    }
    offering = false;
}

int ListeningSocket::slotsHeld(const AddressGroup &group) const
{
    return waiting.slotsHeld(group);
}

int ListeningSocket::waitingWithinShare() const
{
    return waiting.waitingWithinShare();
}

void ListeningSocket::enqueue(qintptr handle)
{
    const AddressGroup group = AddressGroup::ofPeer(handle);
    if (const std::optional<FairWaitingList::Dropped> dropped = waiting.add(handle, group)) {
        sent.forget(dropped->handle);
        ::close(int(dropped->handle));
        emit callerDropped(dropped->group);
        if (dropped->handle == handle)
            return;
    }
    offerWaiting();
    // Watched only while it waits in a long list: most callers find a free slot at once, and a
    // short list drains in no time whatever its order.
    if (waiting.waitingCount() > WatchedFrom && waiting.groupOf(handle))
        sent.watch(handle);
}
