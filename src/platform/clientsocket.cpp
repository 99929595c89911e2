#include "clientsocket.h"

#include "unreadbytes.h"

#include <QHostInfo>

namespace {

// The most one read takes from the kernel.
constexpr qsizetype ReadAhead = 65536;

// The name to look up: the address inside the brackets of "[addr]" when it is an IPv6 address,
// as URLs write one; anything else as it stands, so that it fails or succeeds as typed.
QString lookupName(const QString &host)
{
    if (host.size() > 2 && host.startsWith(u'[') && host.endsWith(u']')) {
        const QString inside = host.mid(1, host.size() - 2);
        QHostAddress address;
        if (address.setAddress(inside) && address.protocol() == QAbstractSocket::IPv6Protocol)
            return inside;
    }
    return host;
}

} // namespace

ClientSocket::ClientSocket(QObject *parent) : QObject(parent)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &ClientSocket::timedOut);
    connect(&descriptor, &StreamDescriptor::readable, this, &ClientSocket::readReady);
    connect(&descriptor, &StreamDescriptor::writable, this, &ClientSocket::writeReady);
}

ClientSocket::~ClientSocket()
{
    close();
}

void ClientSocket::setReadBufferSize(qint64 bytes)
{
    readBufferSize = qMax<qint64>(0, bytes);
}

void ClientSocket::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds idle)
{
    connectTimeout = connect;
    idleTimeout = idle;
}

void ClientSocket::connectToHost(const QString &hostName, quint16 portNumber)
{
    close();
    port = portNumber;
    state = State::LookingUp;
    timer.start(connectTimeout);
    // The answer always comes through the event loop, for addresses too. A late answer to an
    // earlier lookup no longer matches lookupId and is ignored. (The functor form of lookupHost
    // loses memory when its answer never comes, hence the slot by name.)
    lookupId = QHostInfo::lookupHost(lookupName(hostName), this, SLOT(hostFound(QHostInfo)));
}

void ClientSocket::close()
{
    timer.stop();
    lookupId = -1;
    addresses.clear();
    descriptor.close();
    peer.clear();
    received.clear();
    inbox.clear();
    inboxTaken = 0;
    state = State::Idle;
}

qint64 ClientSocket::write(const QByteArray &data)
{
    if (state != State::Connected)
        return -1;
    descriptor.queue(data);
    // A failure shows when the descriptor is writable, where it is reported as a signal.
    if (descriptor.flush().error != 0)
        descriptor.watchWriting(true);
    return data.size();
}

QByteArray ClientSocket::read(qint64 maxSize)
{
    const QByteArray taken = takeUnread(received, maxSize);
    if (state == State::Connected && !descriptor.isWatchingReading()) {
        descriptor.watchReading(true);
        // The descriptor does not announce again what was read ahead of the owner.
        if (inboxTaken < inbox.size())
            QMetaObject::invokeMethod(this, &ClientSocket::readReady, Qt::QueuedConnection);
    }
    return taken;
}

bool ClientSocket::isConnected() const
{
    return state == State::Connected;
}

QString ClientSocket::peerAddress() const
{
    return peer.isNull() ? QString() : peer.toString();
}

void ClientSocket::hostFound(const QHostInfo &info)
{
    if (state != State::LookingUp || info.lookupId() != lookupId)
        return;
    lookupId = -1;
    addresses = info.addresses();
    if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
        fail(SocketError::HostNotFound, info.errorString());
        return;
    }
    lastErrno = 0;
    connectToNextAddress();
}

// Tries the addresses in turn, as long as each fails at once; one that is under way goes on
// in writeReady().
void ClientSocket::connectToNextAddress()
{
    while (!addresses.isEmpty()) {
        const QHostAddress address = addresses.takeFirst();
        if (descriptor.connectTo(address, port, lastErrno)) {
            peer = address;
            state = State::Connecting;
            descriptor.watchWriting(true); // writable once the connect has an outcome
            return;
        }
    }
    failWithErrno(lastErrno);
}

void ClientSocket::readReady()
{
    if (state != State::Connected)
        return;
    if (inboxTaken < inbox.size()) {
        handOnArrivals();
        return;
    }
    // One call takes all the kernel holds, up to ReadAhead bytes: a system call and an event
    // loop turn for each small arrival would cost more than the arrival's own work.
    inbox.resize(ReadAhead);
    inboxTaken = 0;
    const StreamDescriptor::Arrival arrival = descriptor.receive(inbox.data(), inbox.size());
    inbox.resize(arrival.bytes);
    if (arrival.bytes > 0) {
        timer.start(idleTimeout);
        handOnArrivals();
    } else if (arrival.ended) {
        timer.stop();
        state = State::PeerClosed;
        descriptor.watchReading(false);
        descriptor.watchWriting(false);
        emit disconnected();
    } else if (arrival.error != 0) {
        failWithErrno(arrival.error);
    }
}

// What was read goes on to the owner in arrivals that keep within the read buffer size, each
// announced by readyRead. An owner that leaves the buffer full holds the rest back until it
// reads.
void ClientSocket::handOnArrivals()
{
    while (state == State::Connected && inboxTaken < inbox.size()) {
        const qint64 room =
            readBufferSize > 0 ? readBufferSize - received.size() : inbox.size() - inboxTaken;
        if (room <= 0) {
            descriptor.watchReading(false);
            return;
        }
        const qsizetype count = qMin<qsizetype>(room, inbox.size() - inboxTaken);
        received.append(inbox.constData() + inboxTaken, count);
        inboxTaken += count;
        emit readyRead();
    }
}

void ClientSocket::writeReady()
{
    if (state == State::Connecting) {
        if (const int error = descriptor.connectOutcome(); error != 0) {
            lastErrno = error;
            descriptor.close();
            peer.clear();
            connectToNextAddress();
            return;
        }
        state = State::Connected;
        addresses.clear();
        descriptor.watchWriting(false); // nothing can have been queued while connecting
        descriptor.watchReading(true);
        timer.start(idleTimeout);
        emit connected();
        return;
    }
    if (state != State::Connected)
        return;
    if (const int error = descriptor.flush().error; error != 0)
        failWithErrno(error);
}

void ClientSocket::fail(SocketError error, const QString &description)
{
    close();
    emit errorOccurred(error, description);
}

void ClientSocket::failWithErrno(int errorNumber)
{
    fail(socketErrorFromErrno(errorNumber), StreamDescriptor::describeError(errorNumber));
}
