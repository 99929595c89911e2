#include "clientsocket.h"

#include "unreadbytes.h"

#include <QHostInfo>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

socklen_t toSockaddr(const QHostAddress &address, quint16 port, sockaddr_storage &storage)
{
    storage = {};
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto *ipv4 = reinterpret_cast<sockaddr_in *>(&storage);
        ipv4->sin_family = AF_INET;
        ipv4->sin_port = htons(port);
        ipv4->sin_addr.s_addr = htonl(address.toIPv4Address());
        return sizeof(sockaddr_in);
    }
    auto *ipv6 = reinterpret_cast<sockaddr_in6 *>(&storage);
    ipv6->sin6_family = AF_INET6;
    ipv6->sin6_port = htons(port);
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    std::memcpy(&ipv6->sin6_addr, bytes.c, sizeof bytes.c);
    const QString scope = address.scopeId();
    if (!scope.isEmpty()) {
        bool numeric = false;
        ipv6->sin6_scope_id = scope.toUInt(&numeric);
        if (!numeric)
            ipv6->sin6_scope_id = if_nametoindex(scope.toLocal8Bit().constData());
    }
    return sizeof(sockaddr_in6);
}

QString describe(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

} // namespace

ClientSocket::ClientSocket(QObject *parent) : QObject(parent)
{
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &ClientSocket::timedOut);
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
    host = hostName;
    port = portNumber;
    state = State::LookingUp;
    timer.start(connectTimeout);
    // The answer always comes through the event loop, for addresses too. A late answer to an
    // earlier lookup no longer matches lookupId and is ignored. (The functor form of lookupHost
    // loses memory when its answer never comes, hence the slot by name.)
    lookupId = QHostInfo::lookupHost(lookupName(host), this, SLOT(hostFound(QHostInfo)));
}

void ClientSocket::close()
{
    timer.stop();
    lookupId = -1;
    addresses.clear();
    closeDescriptor();
    peer.clear();
    output.clear();
    outputSent = 0;
    received.clear();
    inbox.clear();
    inboxTaken = 0;
    state = State::Idle;
}

qint64 ClientSocket::write(const QByteArray &data)
{
    if (state != State::Connected)
        return -1;
    output.append(data);
    // A failure shows on the write notifier, where it is reported as a signal.
    if (!flush())
        writeNotifier->setEnabled(true);
    return data.size();
}

QByteArray ClientSocket::read(qint64 maxSize)
{
    const QByteArray taken = takeUnread(received, maxSize);
    if (state == State::Connected && !readNotifier->isEnabled()) {
        readNotifier->setEnabled(true);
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

QString ClientSocket::peerName() const
{
    return host;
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
        if (!openDescriptor(address)) {
            lastErrno = errno;
            closeDescriptor();
            continue;
        }
        sockaddr_storage storage;
        const socklen_t length = toSockaddr(address, port, storage);
        if (::connect(fd, reinterpret_cast<const sockaddr *>(&storage), length) == 0
            || errno == EINPROGRESS || errno == EINTR) {
            peer = address;
            state = State::Connecting;
            writeNotifier->setEnabled(true); // writable once the connect has an outcome
            return;
        }
        lastErrno = errno;
        closeDescriptor();
    }
    failWithErrno(lastErrno);
}

bool ClientSocket::openDescriptor(const QHostAddress &address)
{
    const int family = address.protocol() == QAbstractSocket::IPv4Protocol ? AF_INET : AF_INET6;
    fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0)
        return false;
    // The notifiers stay with the socket from connection to connection.
    if (!readNotifier) {
        readNotifier = new QSocketNotifier(QSocketNotifier::Read, this);
        connect(readNotifier, &QSocketNotifier::activated, this, &ClientSocket::readReady);
        writeNotifier = new QSocketNotifier(QSocketNotifier::Write, this);
        connect(writeNotifier, &QSocketNotifier::activated, this, &ClientSocket::writeReady);
    }
    readNotifier->setSocket(fd);
    writeNotifier->setSocket(fd);
    return true;
}

void ClientSocket::closeDescriptor()
{
    if (readNotifier) {
        readNotifier->setEnabled(false);
        writeNotifier->setEnabled(false);
    }
    if (fd >= 0)
        ::close(fd);
    fd = -1;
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
    const ssize_t count = ::recv(fd, inbox.data(), size_t(inbox.size()), 0);
    const int errorNumber = errno;
    inbox.resize(qMax<ssize_t>(0, count));
    if (count > 0) {
        timer.start(idleTimeout);
        handOnArrivals();
    } else if (count == 0) {
        // An orderly end. A reset comes as ECONNRESET instead, after the data that came first.
        timer.stop();
        state = State::PeerClosed;
        readNotifier->setEnabled(false);
        writeNotifier->setEnabled(false);
        emit disconnected();
    } else if (errorNumber != EAGAIN && errorNumber != EINTR) {
        failWithErrno(errorNumber);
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
            readNotifier->setEnabled(false);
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
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        if (error != 0) {
            lastErrno = error;
            closeDescriptor();
            peer.clear();
            connectToNextAddress();
            return;
        }
        state = State::Connected;
        addresses.clear();
        writeNotifier->setEnabled(!output.isEmpty());
        readNotifier->setEnabled(true);
        timer.start(idleTimeout);
        emit connected();
        return;
    }
    if (state != State::Connected)
        return;
    if (flush())
        writeNotifier->setEnabled(outputSent < output.size());
    else
        failWithErrno(errno);
}

// Hands queued output to the system as far as it takes it. False when the connection failed.
bool ClientSocket::flush()
{
    while (outputSent < output.size()) {
        const ssize_t count = ::send(fd, output.constData() + outputSent,
                                     size_t(output.size() - outputSent), MSG_NOSIGNAL);
        if (count > 0) {
            outputSent += count;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            writeNotifier->setEnabled(true);
            return true;
        } else {
            if (count == 0)
                errno = EPIPE;
            return false;
        }
    }
    output.clear();
    outputSent = 0;
    return true;
}

void ClientSocket::fail(SocketError error, const QString &description)
{
    close();
    emit errorOccurred(error, description);
}

void ClientSocket::failWithErrno(int errorNumber)
{
    fail(socketErrorFromErrno(errorNumber), describe(errorNumber));
}
