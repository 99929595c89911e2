#include "slotsocket.h"

#include "unreadbytes.h"

#include <QHostAddress>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What lingering input is read into before it is thrown away.
constexpr int DrainChunk = 16384;

// The caller's address. A caller that resets its connection before the slot takes it over
// leaves getpeername() with nothing to say; the system still holds the address the connection
// was accepted from, and SO_PEERNAME gives it as accept() would have.
QString addressOf(int fd)
{
    sockaddr_storage storage {};
    socklen_t length = sizeof storage;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&storage), &length) != 0) {
        // SO_PEERNAME takes exactly the size of an address of the socket's own family.
        length = sizeof storage;
        if (::getsockname(fd, reinterpret_cast<sockaddr *>(&storage), &length) != 0)
            return QString();
        length = storage.ss_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERNAME, &storage, &length) != 0)
            return QString();
    }
    QHostAddress peer(reinterpret_cast<const sockaddr *>(&storage));
    bool isIPv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIPv4);
    if (isIPv4)
        peer = QHostAddress(ipv4);
    return peer.toString();
}

} // namespace

SlotSocket::SlotSocket(QObject *parent) : QObject(parent)
{
    idleTimer.setSingleShot(true);
    lingerTimer.setSingleShot(true);
    writeStallTimer.setSingleShot(true);
    connect(&idleTimer, &QTimer::timeout, this, &SlotSocket::timeOutNow);
    connect(&lingerTimer, &QTimer::timeout, this, &SlotSocket::finish);
    connect(&writeStallTimer, &QTimer::timeout, this, &SlotSocket::finish);
}

SlotSocket::~SlotSocket()
{
    if (fd >= 0) {
        drainInput();
        ::close(fd);
    }
}

bool SlotSocket::accept(qintptr handle)
{
    if (handle < 0)
        return false;
    const int flags = ::fcntl(int(handle), F_GETFL);
    if (state != State::Idle || flags < 0
        || ::fcntl(int(handle), F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(int(handle));
        return false;
    }

    fd = int(handle);
    state = State::Connected;
    output.clear();
    outputSent = 0;
    sentAnything = false;
    peerClosed = false;
    writeShut = false;
    received.clear();
    receivedAny = false;
    address = addressOf(fd);
    sinceAccept.start();

    // The notifiers stay with the slot from caller to caller.
    if (!readNotifier) {
        readNotifier = new QSocketNotifier(QSocketNotifier::Read, this);
        connect(readNotifier, &QSocketNotifier::activated, this, &SlotSocket::readReady);
        writeNotifier = new QSocketNotifier(QSocketNotifier::Write, this);
        connect(writeNotifier, &QSocketNotifier::activated, this, &SlotSocket::writeReady);
    }
    readNotifier->setSocket(fd);
    writeNotifier->setSocket(fd);
    readNotifier->setEnabled(true);

    armIdleTimer();
    return true;
}

bool SlotSocket::isConnected() const
{
    return state == State::Connected;
}

QString SlotSocket::peerAddress() const
{
    return address;
}

qint64 SlotSocket::silentMsecs() const
{
    if (state == State::Idle || receivedAny)
        return -1;
    return sinceAccept.elapsed();
}

QByteArray SlotSocket::read(qint64 maxSize)
{
    const QByteArray taken = takeUnread(received, maxSize);
    // Reading stopped while the buffer was full; there is room again.
    if (state == State::Connected && !peerClosed && !readNotifier->isEnabled())
        readNotifier->setEnabled(true);
    return taken;
}

qint64 SlotSocket::write(const QByteArray &data)
{
    if (state != State::Connected)
        return -1;
    if (!outputPending()) {
        output.clear();
        outputSent = 0;
    }
    output.append(data);
    sentAnything = sentAnything || !data.isEmpty();
    // Errors show up again on the write notifier, where they are reported as signals.
    flush(false);
    return data.size();
}

void SlotSocket::close()
{
    if (state != State::Connected)
        return;
    state = State::Closing;
    idleTimer.stop();
    received.clear();
    // Nothing was sent, so no reply is in flight that a quick close could cut short.
    if (!sentAnything || (peerClosed && !outputPending())) {
        finish();
        return;
    }
    readNotifier->setEnabled(!peerClosed);
    if (outputPending())
        writeStallTimer.start(int(writeStallTimeout.count()));
    else
        shutWrite();
}

void SlotSocket::abort()
{
    if (state == State::Idle)
        return;
    finish();
}

void SlotSocket::timeOutNow()
{
    if (state != State::Connected)
        return;
    idleTimer.stop();
    emit timedOut();
}

void SlotSocket::setReadBufferSize(int bytes)
{
    readBufferSize = qMax(1, bytes);
}

void SlotSocket::setIdleTimeout(std::chrono::milliseconds timeout)
{
    idleTimeout = std::max(std::chrono::milliseconds(0), timeout);
    if (state == State::Connected && !receivedAny)
        armIdleTimer();
}

void SlotSocket::setLingerTimeout(std::chrono::milliseconds timeout)
{
    lingerTimeout = std::max(std::chrono::milliseconds(0), timeout);
}

void SlotSocket::setWriteStallTimeout(std::chrono::milliseconds timeout)
{
    writeStallTimeout = std::max(std::chrono::milliseconds(0), timeout);
}

void SlotSocket::readReady()
{
    if (state == State::Closing) {
        drainInput();
        if (peerClosed) {
            readNotifier->setEnabled(false);
            if (!outputPending())
                finish();
        }
        return;
    }
    if (state != State::Connected)
        return;

    const qsizetype waiting = received.size();
    if (waiting >= readBufferSize) {
        readNotifier->setEnabled(false); // until the owner reads
        return;
    }
    received.resize(readBufferSize);
    const ssize_t count =
        ::recv(fd, received.data() + waiting, size_t(readBufferSize - waiting), 0);
    const int errorNumber = errno;
    received.resize(waiting + qMax<ssize_t>(0, count));
    if (count > 0) {
        receivedAny = true;
        idleTimer.stop();
        emit readyRead();
        return;
    }
    if (count == 0) {
        peerClosed = true;
        readNotifier->setEnabled(false);
        emit disconnected();
        return;
    }
    if (errorNumber != EAGAIN && errorNumber != EINTR)
        raiseError(errorNumber);
}

void SlotSocket::writeReady()
{
    if (state == State::Idle)
        return;
    if (!flush(state == State::Connected))
        return;
    if (state == State::Closing && !outputPending()) {
        writeStallTimer.stop();
        if (peerClosed)
            finish();
        else
            shutWrite();
    }
}

// Hands queued output to the system as far as it takes it. False when the connection failed.
bool SlotSocket::flush(bool raiseErrors)
{
    while (outputPending()) {
        const ssize_t count = ::send(fd, output.constData() + outputSent,
                                     size_t(output.size() - outputSent), MSG_NOSIGNAL);
        if (count > 0) {
            outputSent += count;
            if (state == State::Closing)
                writeStallTimer.start(int(writeStallTimeout.count()));
            continue;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && errno == EAGAIN) {
            writeNotifier->setEnabled(true);
            return true;
        }
        const int errorNumber = count < 0 ? errno : EPIPE;
        if (state == State::Closing) {
            finish();
        } else if (raiseErrors) {
            writeNotifier->setEnabled(false);
            raiseError(errorNumber);
        } else {
            writeNotifier->setEnabled(true);
        }
        return false;
    }
    output.clear();
    outputSent = 0;
    writeNotifier->setEnabled(false);
    return true;
}

void SlotSocket::shutWrite()
{
    if (writeShut)
        return;
    writeShut = true;
    ::shutdown(fd, SHUT_WR);
    lingerTimer.start(int(lingerTimeout.count()));
}

// Reads and throws away what the caller has sent, so that closing does not turn into a reset.
void SlotSocket::drainInput()
{
    char chunk[DrainChunk];
    for (;;) {
        const ssize_t count = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (count > 0)
            continue;
        if (count == 0)
            peerClosed = true;
        if (count < 0 && errno == EINTR)
            continue;
        return;
    }
}

void SlotSocket::finish()
{
    if (state == State::Idle)
        return;
    idleTimer.stop();
    lingerTimer.stop();
    writeStallTimer.stop();
    readNotifier->setEnabled(false);
    writeNotifier->setEnabled(false);
    drainInput();
    ::close(fd);
    fd = -1;
    state = State::Idle;
    output.clear();
    outputSent = 0;
    received.clear();
    QMetaObject::invokeMethod(this, &SlotSocket::closed, Qt::QueuedConnection);
}

void SlotSocket::raiseError(int errorNumber)
{
    emit errorOccurred(socketErrorFromErrno(errorNumber),
                       QString::fromLocal8Bit(strerror(errorNumber)));
}

bool SlotSocket::outputPending() const
{
    return outputSent < output.size();
}

void SlotSocket::armIdleTimer()
{
    if (idleTimeout.count() == 0) {
        idleTimer.stop();
        return;
    }
    idleTimer.start(int(qMax<qint64>(0, idleTimeout.count() - sinceAccept.elapsed())));
}
