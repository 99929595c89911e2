#include "fingerserver.h"

#include "callerlog.h"
#include "fingerreply.h"
#include "profile/fingervalues.h"
#include "platform/slotsocket.h"
#include "platform/socketerrors.h"

#include <algorithm>

#include <unistd.h>

FingerServer::FingerServer(FingerValues &values, QObject *parent)
    : QObject(parent), values(values)
{
    pressureTimer.setSingleShot(true);
    connect(&pressureTimer, &QTimer::timeout, this, &FingerServer::checkPressure);
    connect(&listener, &ListeningSocket::acceptRequest, this, &FingerServer::acceptRequest);
    connect(lookup, &PeerNameLookup::found, this, &FingerServer::nameFound);
}

FingerServer::~FingerServer() = default;

void FingerServer::buildStartupReply()
{
    if (values.realName.isEmpty())
        return;
    values.reply =
        startupReply(values.realName, values.email, values.homepage, values.description);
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
    for (SlotSocket *slot : sockets) {
        if (slot)
            configure(slot);
    }
    for (SlotSocket *slot : std::as_const(spare))
        configure(slot);
    checkPressure();
}

void FingerServer::setPeerNameLookup(PeerNameLookup *newLookup)
{
    disconnect(lookup, &PeerNameLookup::found, this, &FingerServer::nameFound);
    lookup = newLookup ? newLookup : &systemLookup;
    connect(lookup, &PeerNameLookup::found, this, &FingerServer::nameFound);
}

void FingerServer::acceptRequest(qintptr handle)
{
    const int index = pool.choose();
    if (index == 0) {
        // Every slot is in use: the caller stays waiting at the listener.
        checkPressure();
        return;
    }
    const bool isNew = sockets[index] == nullptr;
    SlotSocket *slot = isNew ? createSlot(index) : sockets[index];
    if (!listener.handOver(handle))
        return;
    if (!slot->accept(handle)) {
        ::close(int(handle));
        if (isNew) {
            sockets[index] = nullptr;
            spare.append(slot);
        }
        return;
    }
    releasing[index] = false;
    pool.take(index);
    // Looked for from the start, so that the name is often known when the request comes.
    const QString address = slot->peerAddress();
    if (!address.isEmpty() && !lookup->knownName(address))
        lookup->lookUp(address);
}

// A released slot's socket object is kept for a later slot: the pool's numbers and count are
// what callers and the window see, and building a socket with its timers for every caller
// would cost more than answering it.
SlotSocket *FingerServer::createSlot(int index)
{
    SlotSocket *slot = nullptr;
    if (!spare.isEmpty()) {
        slot = spare.takeLast();
    } else {
        slot = new SlotSocket(this);
        configure(slot);
        connect(slot, &SlotSocket::dataArrival, this, [this, slot] { request(indexOf(slot)); });
        connect(slot, &SlotSocket::disconnected, this,
                [this, slot] { disconnected(indexOf(slot)); });
        connect(slot, &SlotSocket::timedOut, this,
                [this, slot](int &response) { timedOut(indexOf(slot), response); });
        connect(slot, &SlotSocket::errorOccurred, this,
                [this, slot](int code, const QString &, int &response) {
                    errorOccurred(indexOf(slot), code, response);
                });
        connect(slot, &SlotSocket::closed, this, [this, slot] { closed(indexOf(slot)); });
    }
    sockets[index] = slot;
    return slot;
}

int FingerServer::indexOf(const SlotSocket *slot) const
{
    for (int index = 1; index <= MaxSlots; ++index) {
        if (sockets[index] == slot)
            return index;
    }
    return 0;
}

void FingerServer::configure(SlotSocket *slot) const
{
    slot->setBufferSize(1024);
    slot->setIdleTimeout(timeouts.idleMs);
    slot->setLingerTimeout(timeouts.lingerMs);
    slot->setWriteStallTimeout(timeouts.writeStallMs);
}

// The caller's first data, whatever part of its request it is: log, answer once, close.
void FingerServer::request(int index)
{
    if (index == 0)
        return;
    SlotSocket *slot = sockets[index];
    if (!slot || releasing[index] || !slot->isConnected())
        return;
    logCaller(slot->peerAddress());
    slot->receive(); // the request is read and not looked at: every caller gets the same reply
    applyBanner(values.reply);
    sendFingerClient(index, values.reply);
    quitFingerServer(index);
}

void FingerServer::disconnected(int index)
{
    if (index == 0)
        return;
    // The slot stays in the pool and becomes free once its socket is closed.
    if (sockets[index])
        sockets[index]->close();
}

void FingerServer::timedOut(int index, int &response)
{
    if (index == 0)
        return;
    quitFingerServer(index);
    response = 0;
}

void FingerServer::errorOccurred(int index, int code, int &response)
{
    if (index == 0)
        return;
    if (code == SocketError::ResetByPeer) {
        if (sockets[index])
            sockets[index]->close();
        response = 0;
    } else if (code == SocketError::WouldBlock) {
        response = 0;
    }
}

void FingerServer::closed(int index)
{
    if (index == 0)
        return;
    SlotSocket *slot = sockets[index];
    if (!slot)
        return;
    if (releasing[index]) {
        releasing[index] = false;
        sockets[index] = nullptr;
        pool.release(index);
        spare.append(slot);
    } else {
        pool.setFree(index);
    }
    listener.offerWaiting();
    checkPressure();
}

void FingerServer::sendFingerClient(int index, const QString &text)
{
    if (index == 0)
        return;
    SlotSocket *slot = sockets[index];
    if (!slot || !slot->isConnected())
        return;
    // The slot queues what it cannot send at once, so nobody has to wait while it is busy.
    slot->send(wireReply(text));
}

// Closes the slot; it leaves the pool once its socket has finished closing.
void FingerServer::quitFingerServer(int index)
{
    if (index == 0)
        return;
    SlotSocket *slot = sockets[index];
    if (!slot || releasing[index])
        return;
    releasing[index] = true;
    slot->close();
}

// While every slot is in use and callers wait, slots whose callers have been silent for the
// shorter time-out are let go, the longest silent first, one for each waiting caller, so that
// idle connections cannot lock everyone else out.
void FingerServer::checkPressure()
{
    int waiting = listener.waitingCount();
    if (waiting == 0 || pool.choose() != 0) {
        pressureTimer.stop();
        return;
    }
    struct Silent
    {
        qint64 msecs;
        int index;
    };
    QList<Silent> silent;
    for (int index = 1; index <= MaxSlots; ++index) {
        SlotSocket *slot = sockets[index];
        if (!slot || pool.state(index) != SlotPool::State::InUse)
            continue;
        if (releasing[index] || !slot->isConnected()) {
            --waiting; // this slot frees soon and takes a waiting caller
            continue;
        }
        const qint64 msecs = slot->silentMsecs();
        if (msecs >= 0)
            silent.append({msecs, index});
    }
    std::sort(silent.begin(), silent.end(),
              [](const Silent &a, const Silent &b) { return a.msecs > b.msecs; });
    qsizetype next = 0;
    for (; next < silent.size() && waiting > 0; ++next) {
        if (silent.at(next).msecs < timeouts.pressureMs)
            break;
        if (SlotSocket *slot = sockets[silent.at(next).index])
            slot->timeOutNow();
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
