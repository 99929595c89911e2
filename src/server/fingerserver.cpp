#include "fingerserver.h"

#include "callerlog.h"
#include "fingerreply.h"
#include "platform/slotsocket.h"

#include <QDateTime>

#include <algorithm>

FingerServer::FingerServer(QObject *parent) : QObject(parent)
{
    pressureTimer.setSingleShot(true);
    connect(&pressureTimer, &QTimer::timeout, this, &FingerServer::checkPressure);
    connect(&listener, &ListeningSocket::callerWaiting, this, &FingerServer::takeCaller);
    connect(&listener, &ListeningSocket::callerDropped, this, [this](const AddressGroup &group) {
        countClosedForOthers(group);
        emit askedNothing();
    });
    closesQuietTimer.setSingleShot(true);
    connect(&closesQuietTimer, &QTimer::timeout, this, &FingerServer::logClosedForOthers);
    closesDeadlineTimer.setSingleShot(true);
    connect(&closesDeadlineTimer, &QTimer::timeout, this, &FingerServer::logClosedForOthers);
    connect(lookup, &PeerNameLookup::found, this, &FingerServer::nameFound);
    // Exact to the interval: a coarse timer may fire early, and asking more often than every
    // portRetry is what the interval is there to prevent.
    retryTimer.setTimerType(Qt::PreciseTimer);
    retryTimer.setInterval(timeouts.portRetry);
    connect(&retryTimer, &QTimer::timeout, this, &FingerServer::askForPortAgain);
}

FingerServer::~FingerServer() = default;

void FingerServer::setReply(const QString &text)
{
    reply = text;
}

void FingerServer::setPortHelper(const QString &path)
{
    listener.setPortHelper(path);
}

bool FingerServer::listen(const QHostAddress &address, quint16 port)
{
    listenAddress = address;
    listenPort = port;
    ++attempts;
    const bool listening = listener.listen(address, port);
    if (!listening && listener.failure().mayComeFree())
        retryTimer.start();
    else
        retryTimer.stop();
    emit servingChanged();
    return listening;
}

// While waiting, this timer is all the server does: one attempt, and back to sleep.
void FingerServer::askForPortAgain()
{
    if (listener.isListening()) {
        retryTimer.stop();
        return;
    }
    const QString before = listener.errorString();
    ++attempts;
    if (listener.listen(listenAddress, listenPort)) {
        retryTimer.stop();
        emit servingChanged();
        emit portCameFree();
        return;
    }
    if (!listener.failure().mayComeFree())
        retryTimer.stop();
    if (!retryTimer.isActive() || listener.errorString() != before)
        emit servingChanged();
}

bool FingerServer::isListening() const
{
    return listener.isListening();
}

QString FingerServer::errorString() const
{
    return listener.errorString();
}

const ListenFailure &FingerServer::listenFailure() const
{
    return listener.failure();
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
    retryTimer.setInterval(timeouts.portRetry);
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
    const std::optional<AddressGroup> group = listener.handOver(handle);
    if (!group)
        return;
    if (!slot->socket)
        slot->socket = makeSocket(*slot);
    if (!slot->socket->accept(handle)) {
        listener.release(*group);
        return;
    }
    slot->callerGroup = group;
    slot->callerId = 0;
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
    socket.setIdleTimeout(timeouts.idle);
    socket.setLingerTimeout(timeouts.linger);
    socket.setWriteStallTimeout(timeouts.writeStall);
}

// The caller's first data, whatever part of its request it is: log, answer once, close.
void FingerServer::answer(ServerSlot &slot)
{
    SlotSocket &socket = *slot.socket;
    if (slot.releasing || !socket.isConnected())
        return;
    CallerEntry caller;
    caller.id = ++lastCallerId;
    caller.at = QDateTime::currentMSecsSinceEpoch();
    caller.address = socket.peerAddress();
    // Every caller gets the same reply, whatever it asked; what it asked is only shown.
    caller.request = socket.readAll();
    slot.callerId = caller.id;
    logCaller(std::move(caller));
    applyBanner(reply);
    sendReply(slot, reply);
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
    if (slot.callerId != 0) {
        callerFinished(slot.callerId, slot.socket->deliveredAll() ? CallerEnding::Answered
                                                                  : CallerEnding::LeftEarly);
        slot.callerId = 0;
    } else {
        emit askedNothing();
    }
    if (slot.callerGroup) {
        listener.release(*slot.callerGroup);
        slot.callerGroup.reset();
    }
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

// While every slot is in use and callers wait, silent slots make room for them, one for each
// waiting caller. First an address that holds more than its fair share gives up its silent slots
// at once for callers from addresses within theirs, the address with the most slots first;
// then any slot silent for the shorter time-out goes, the busiest address's first and the
// longest silent first among them. Idle connections thus cannot lock anyone out, and one
// address's cannot keep another's waiting.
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
        int held; // slots its address holds
    };
    QList<Silent> silent;
    int closing = 0;
    for (ServerSlot &slot : pool) {
        if (slot.state() != ServerSlot::State::InUse)
            continue;
        if (slot.releasing || !slot.socket->isConnected()) {
            ++closing; // this slot frees soon and takes a waiting caller
            continue;
        }
        const qint64 msecs = slot.socket->silentMsecs();
        if (msecs >= 0)
            silent.append({msecs, &slot, 0});
    }
    waiting -= closing;
    if (waiting <= 0 || silent.isEmpty()) {
        pressureTimer.stop();
        return;
    }
    // Asked for only when a slot may go, since this runs for every caller that has to wait.
    const auto learnHeld = [this, &silent] {
        for (Silent &candidate : silent) {
            const std::optional<AddressGroup> &group = candidate.slot->callerGroup;
            candidate.held = group ? listener.slotsHeld(*group) : 0;
        }
    };
    const auto busiestFirst = [](const Silent &a, const Silent &b) {
        return a.held != b.held ? a.held > b.held : a.msecs > b.msecs;
    };

    int owed = listener.waitingWithinShare() - closing;
    const bool heldKnown = owed > 0;
    if (heldKnown)
        learnHeld();
    while (owed > 0 && waiting > 0 && !silent.isEmpty()) {
        const auto busiest = std::min_element(silent.begin(), silent.end(), busiestFirst);
        if (busiest->held <= ListeningSocket::FairShare)
            break;
        ServerSlot &slot = *busiest->slot;
        const AddressGroup group = *slot.callerGroup;
        silent.erase(busiest);
        for (Silent &other : silent) {
            if (other.slot->callerGroup == group)
                --other.held;
        }
        closeForOthers(slot);
        --owed;
        --waiting;
    }

    const bool anyDue = std::any_of(silent.cbegin(), silent.cend(), [this](const Silent &c) {
        return c.msecs >= timeouts.pressure.count();
    });
    if (anyDue && !heldKnown)
        learnHeld();
    if (anyDue)
        std::sort(silent.begin(), silent.end(), busiestFirst);
    qint64 nextDue = -1; // the soonest a remaining slot reaches the time-out
    for (const Silent &candidate : std::as_const(silent)) {
        if (candidate.msecs < timeouts.pressure.count()) {
            nextDue = std::max(nextDue, candidate.msecs);
            continue;
        }
        if (waiting <= 0)
            continue;
        closeForOthers(*candidate.slot);
        --waiting;
    }
    if (waiting > 0 && nextDue >= 0)
        pressureTimer.start(int(timeouts.pressure.count() - nextDue));
    else
        pressureTimer.stop();
}

void FingerServer::closeForOthers(ServerSlot &slot)
{
    if (slot.callerGroup)
        countClosedForOthers(*slot.callerGroup);
    slot.socket->timeOutNow();
}

void FingerServer::countClosedForOthers(const AddressGroup &group)
{
    // Under steady pressure the quiet never comes; the episode still ends in time to be seen.
    if (closedForOthers.isEmpty())
        closesDeadlineTimer.start(timeouts.closesLongest);
    closedForOthers.count(group.toString());
    if (closedForOthers.isFull())
        logClosedForOthers();
    else
        closesQuietTimer.start(timeouts.closesQuiet);
}

void FingerServer::logClosedForOthers()
{
    closesQuietTimer.stop();
    closesDeadlineTimer.stop();
    for (const QString &line : closedForOthers.takeLines())
        emit closuresLogged(line);
}

// The answer goes out at once, but the caller's line waits a short while for its host name, so
// that a caller shows under one name: the name when the lookup answers in time, the address
// otherwise. Each line is written at the end of what the log holds at that moment.
void FingerServer::logCaller(CallerEntry caller)
{
    const std::optional<QString> name = caller.address.isEmpty()
                                            ? std::optional<QString>(QString())
                                            : lookup->knownName(caller.address);
    if (name) {
        emitCallerLine(std::move(caller), *name);
        return;
    }
    if (!lookup->lookUp(caller.address)) {
        // Too many lookups wait already: no name would come, so none is waited for.
        emitCallerLine(std::move(caller), QString());
        return;
    }
    const quint64 id = caller.id;
    waitingLines.append(std::move(caller));
    QTimer::singleShot(int(timeouts.nameWait.count()), this, [this, id] { nameWaitEnded(id); });
}

void FingerServer::emitCallerLine(CallerEntry caller, const QString &name)
{
    const QString line = callerLogLine(name, caller.address);
    caller.name = looksLikeHostName(name) ? name : caller.address;
    emit callerLogged(line, caller);
}

// The ending of a caller whose line still waits for its name goes out with the line.
void FingerServer::callerFinished(quint64 id, CallerEnding ending)
{
    for (CallerEntry &waiting : waitingLines) {
        if (waiting.id == id) {
            waiting.ending = ending;
            return;
        }
    }
    emit callerEnded(id, ending);
}

void FingerServer::nameFound(const QString &address, const QString &name)
{
    QList<CallerEntry> answered;
    waitingLines.removeIf([&address, &answered](const CallerEntry &caller) {
        if (caller.address != address)
            return false;
        answered.append(caller);
        return true;
    });
    for (CallerEntry &caller : answered)
        emitCallerLine(std::move(caller), name);
}

void FingerServer::nameWaitEnded(quint64 id)
{
    const auto waiting = std::find_if(waitingLines.begin(), waitingLines.end(),
                                      [id](const CallerEntry &caller) { return caller.id == id; });
    if (waiting == waitingLines.end())
        return; // the name came in time
    CallerEntry caller = std::move(*waiting);
    waitingLines.erase(waiting);
    emitCallerLine(std::move(caller), QString());
}
