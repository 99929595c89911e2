#include "fingerserver.h"

#include "callerlog.h"
#include "fingerreply.h"
#include "platform/slotsocket.h"
#include "profile/fingervalues.h"

#include <algorithm>

FingerServer::FingerServer(FingerValues &profileValues, QObject *parent)
    : QObject(parent), values(profileValues)
{
    pressureTimer.setSingleShot(true);
    connect(&pressureTimer, &QTimer::timeout, this, &FingerServer::checkPressure);
    connect(&listener, &ListeningSocket::callerWaiting, this, &FingerServer::takeCaller);
    connect(lookup, &PeerNameLookup::found, this, &FingerServer::nameFound);
}

FingerServer::~FingerServer() = default;

void FingerServer::buildStartupReply()
{
    if (values.realName.isEmpty())
        return;
    values.reply = startupReply(values.realName, values.email, values.homepage, values.description);
}

void FingerServer::setPortHelper(const QString &path)
{
    listener.setPortHelper(path);
}

bool FingerServer::listen(const QHostAddress &address, quint16 port)
{
    return listener.listen(address, port);
}

bool FingerServer::isListening() const
{
    return listener.isListening();
}

QString FingerServer::errorString() const
{
    return listener.errorString();
}

quint16 FingerServer::serverPort() const
{
    return listener.localPort();
}

int FingerServer::serverSlotCount() const
{
    return pool.count();
}

int FingerServer::slotsInUse() const
{
    return pool.inUseCount();
}

int FingerServer::waitingCallers() const
{
    return listener.waitingCount();
}

void FingerServer::setTimeouts(const ServerTimeouts &newTimeouts)
{
    timeouts = newTimeouts;
    for (ServerSlot &slot : pool) {
        if (slot.socket)
            configure(*slot.socket);
    }
    checkPressure();
}

void FingerServer::setPeerNameLookup(PeerNameLookup *newLookup)
{
    disconnect(lookup, &PeerNameLookup::found, this, &FingerServer::nameFound);
    lookup = newLookup ? newLookup : &systemLookup;
    connect(lookup, &PeerNameLookup::found, this, &FingerServer::nameFound);
}

void FingerServer::takeCaller(qintptr handle)
{
    ServerSlot *slot = pool.choose();
    if (!slot) {
        // Every slot is in use: the caller stays waiting at the listener.
        checkPressure();
        return;
    }
    if (!listener.handOver(handle))
        return;
    if (!slot->socket)
        slot->socket = makeSocket(*slot);
    if (!slot->socket->accept(handle))
        return;
    slot->releasing = false;
    pool.take(*slot);
    // Looked for from the start, so that the name is often known when the request comes.
    const QString address = slot->socket->peerAddress();
    if (!address.isEmpty() && !lookup->knownName(address))
        lookup->lookUp(address);
}

// A slot keeps its socket when it is released, for the next slot under its number: the pool's
// numbers and count are what callers and the window see, and building a socket with its timers
// for every caller would cost more than answering it.
std::unique_ptr<SlotSocket> FingerServer::makeSocket(ServerSlot &slot)
{
    auto socket = std::make_unique<SlotSocket>();
    configure(*socket);
    connect(socket.get(), &SlotSocket::readyRead, this, [this, &slot] { answer(slot); });
    connect(socket.get(), &SlotSocket::disconnected, this, [this, &slot] { callerLeft(slot); });
    // A caller silent too long is let go unanswered.
    connect(socket.get(), &SlotSocket::timedOut, this, [this, &slot] { releaseSlot(slot); });
    connect(socket.get(), &SlotSocket::errorOccurred, this,
            [this, &slot](SocketError error) { connectionFailed(slot, error); });
    connect(socket.get(), &SlotSocket::closed, this, [this, &slot] { slotClosed(slot); });
    return socket;
}

void FingerServer::configure(SlotSocket &socket) const
{
    socket.setReadBufferSize(1024);
    socket.setIdleTimeout(timeouts.idleMs);
    socket.setLingerTimeout(timeouts.lingerMs);
    socket.setWriteStallTimeout(timeouts.writeStallMs);
}

// The caller's first data, whatever part of its request it is: log, answer once, close.
void FingerServer::answer(ServerSlot &slot)
{
    SlotSocket &socket = *slot.socket;
    if (slot.releasing || !socket.isConnected())
        return;
    logCaller(socket.peerAddress());
    socket.readAll(); // the request is read and not looked at: every caller gets the same reply
    applyBanner(values.reply);
    sendReply(slot, values.reply);
    releaseSlot(slot);
}

// The slot stays in the pool and becomes free once its socket is closed.
void FingerServer::callerLeft(ServerSlot &slot)
{
    slot.socket->close();
}

void FingerServer::connectionFailed(ServerSlot &slot, SocketError error)
{
    switch (error) {
    case SocketError::ResetByPeer:
        slot.socket->close();
        break;
    case SocketError::WouldBlock:
        break; // output that has to wait is no failure: the connection goes on
    default:
        slot.socket->abort();
        break;
    }
}

void FingerServer::slotClosed(ServerSlot &slot)
{
    if (slot.releasing) {
        slot.releasing = false;
        pool.release(slot);
    } else {
        pool.setFree(slot);
    }
    listener.offerWaiting();
    checkPressure();
}

void FingerServer::sendReply(ServerSlot &slot, const QString &text)
{
    if (!slot.socket->isConnected())
        return;
    // The socket queues what it cannot send at once, so nobody has to wait while it is busy.
    slot.socket->write(wireReply(text));
}

// Closes the slot; it leaves the pool once its socket has finished closing.
void FingerServer::releaseSlot(ServerSlot &slot)
{
    if (slot.releasing)
        return;
    slot.releasing = true;
    slot.socket->close();
}

// While every slot is in use and callers wait, slots whose callers have been silent for the
// shorter time-out are let go, the longest silent first, one for each waiting caller, so that
// idle connections cannot lock everyone else out.
void FingerServer::checkPressure()
{
    int waiting = listener.waitingCount();
    if (waiting == 0 || pool.choose()) {
        pressureTimer.stop();
        return;
    }
    struct Silent
    {
        qint64 msecs;
        ServerSlot *slot;
    };
    QList<Silent> silent;
    for (ServerSlot &slot : pool) {
        if (slot.state() != ServerSlot::State::InUse)
            continue;
        if (slot.releasing || !slot.socket->isConnected()) {
            --waiting; // this slot frees soon and takes a waiting caller
            continue;
        }
        const qint64 msecs = slot.socket->silentMsecs();
        if (msecs >= 0)
            silent.append({msecs, &slot});
    }
    std::sort(silent.begin(), silent.end(),
              [](const Silent &a, const Silent &b) { return a.msecs > b.msecs; });
    qsizetype next = 0;
    for (; next < silent.size() && waiting > 0; ++next) {
        if (silent.at(next).msecs < timeouts.pressureMs)
            break;
        silent.at(next).slot->socket->timeOutNow();
        --waiting;
    }
    if (waiting > 0 && next < silent.size())
        pressureTimer.start(int(timeouts.pressureMs - silent.at(next).msecs));
    else
        pressureTimer.stop();
}

// The answer goes out at once, but the caller's line waits a short while for its host name, so
// that a caller shows under one name: the name when the lookup answers in time, the address
// otherwise. Each line is written at the end of what the log holds at that moment.
void FingerServer::logCaller(const QString &address)
{
    const std::optional<QString> name =
        address.isEmpty() ? std::optional<QString>(QString()) : lookup->knownName(address);
    if (name) {
        emit callerLogged(callerLogLine(*name, address));
        return;
    }
    const quint64 id = ++lastLineId;
    waitingLines.append({id, address});
    QTimer::singleShot(timeouts.nameWaitMs, this, [this, id] { nameWaitEnded(id); });
    lookup->lookUp(address);
}

void FingerServer::nameFound(const QString &address, const QString &name)
{
    const qsizetype answered = waitingLines.removeIf(
        [&address](const WaitingLine &line) { return line.address == address; });
    for (qsizetype i = 0; i < answered; ++i)
        emit callerLogged(callerLogLine(name, address));
}

void FingerServer::nameWaitEnded(quint64 id)
{
    const auto waiting = std::find_if(waitingLines.cbegin(), waitingLines.cend(),
                                      [id](const WaitingLine &line) { return line.id == id; });
    if (waiting == waitingLines.cend())
        return; // the name came in time
    const QString address = waiting->address;
    waitingLines.erase(waiting);
    emit callerLogged(callerLogLine(QString(), address));
}
