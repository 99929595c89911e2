/*
 * Wraps the system calls on one non-blocking socket and turns its readiness into signals.
 * connectTo() and adopt() both end in watch(), which takes the descriptor with an empty output and
 * both notifiers off, so the owner must switch on what it wants to hear. queue() only stores
 * bytes; flush() sends them and switches the write notifier by itself, on when the system is full
 * and off when nothing is left. After close() the same object can take another descriptor.
 */
#include "streamdescriptor.h"

#include "socketaddress.h"

#include <QHostAddress>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// What unread input is read into before it is thrown away, and how many such reads one call
// makes at most: a peer that keeps sending must not keep the event loop here, and the rest
// comes with the next readable().
constexpr size_t DiscardChunk = 16384;
// 16 reads of 16384 bytes make 262144 bytes. A short read counts as a full one, so a call may stop
// well below that.
constexpr int DiscardChunksPerCall = 16;

} // namespace

StreamDescriptor::StreamDescriptor(QObject *parent) : QObject(parent) {}

StreamDescriptor::~StreamDescriptor()
{
    close();
}

bool StreamDescriptor::connectTo(const QHostAddress &address, quint16 port, int &failure)
{
    // A descriptor still held is dropped here, whereas adopt() refuses the new one instead.
    close();
    const int family = address.protocol() == QAbstractSocket::IPv4Protocol ? AF_INET : AF_INET6;
    const int descriptor =
        ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
    if (descriptor < 0) {
        failure = errno;
        return false;
    }
    sockaddr_storage storage;
    const socklen_t length = socketaddress::toSockaddr(address, port, storage);
    // EINPROGRESS and EINTR both mean that the connect goes on in the background; connectOutcome()
    // tells later how it ended.
    if (::connect(descriptor, reinterpret_cast<const sockaddr *>(&storage), length) != 0
        && errno != EINPROGRESS && errno != EINTR) {
        // Saved before the close below, which may change errno.
        failure = errno;
        ::close(descriptor);
        return false;
    }
    watch(descriptor);
    return true;
}

int StreamDescriptor::connectOutcome() const
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so the outcome can be fetched only once: a second call
    // would give 0 after a failed connect.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

bool StreamDescriptor::adopt(qintptr handle)
{
    if (handle < 0)
        return false;
    const int descriptor = int(handle);
    const int flags = ::fcntl(descriptor, F_GETFL);
    // F_GETFL fails for a number that is no open descriptor. When a connection is already held,
    // only the new handle is closed and the held one goes on untouched.
    if (isOpen() || flags < 0 || ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(descriptor);
        return false;
    }
    watch(descriptor);
    return true;
}

// The notifiers stay with the object from descriptor to descriptor.
void StreamDescriptor::watch(int descriptor)
{
    fd = descriptor;
    output.clear();
    outputSent = 0;
    // Both notifiers are created together, so testing one of them stands for both here and in
    // close().
    if (!readNotifier) {
        readNotifier = new QSocketNotifier(QSocketNotifier::Read, this);
        connect(readNotifier, &QSocketNotifier::activated, this, &StreamDescriptor::readable);
        writeNotifier = new QSocketNotifier(QSocketNotifier::Write, this);
        connect(writeNotifier, &QSocketNotifier::activated, this, &StreamDescriptor::writable);
    }
    // setSocket() leaves a notifier off; the owner says what it watches.
    readNotifier->setSocket(fd);
    writeNotifier->setSocket(fd);
}

void StreamDescriptor::close()
{
    // The notifiers go off before the descriptor closes, so that the event loop does not watch a
    // number the system may give out again.
    if (readNotifier) {
        readNotifier->setEnabled(false);
        writeNotifier->setEnabled(false);
    }
    if (fd >= 0)
        ::close(fd);
    // Makes a second close() harmless: it cannot hit a descriptor that has since got the same
    // number.
    fd = -1;
    output.clear();
    outputSent = 0;
}

void StreamDescriptor::watchReading(bool on)
{
    if (readNotifier)
        readNotifier->setEnabled(on && isOpen());
}

bool StreamDescriptor::isWatchingReading() const
{
    return readNotifier && readNotifier->isEnabled();
}

void StreamDescriptor::watchWriting(bool on)
{
    if (writeNotifier)
        writeNotifier->setEnabled(on && isOpen());
}

StreamDescriptor::Arrival StreamDescriptor::receive(char *into, qsizetype size)
{
    // A size of 0 would make recv() return 0, which reads as the peer's end.
    const ssize_t count = ::recv(fd, into, size_t(size), 0);
    if (count > 0)
        return {qsizetype(count), false, 0};
    if (count == 0)
        return {0, true, 0}; // a reset comes as ECONNRESET instead, after the data before it
    if (errno == EAGAIN || errno == EINTR)
        return {};
    return {0, false, errno};
}

bool StreamDescriptor::discardInput(int *error)
{
    char chunk[DiscardChunk];
    int chunks = 0;
    while (chunks < DiscardChunksPerCall) {
        const ssize_t count = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
        if (count > 0) {
            ++chunks;
        } else if (count == 0 || errno != EINTR) {
            // EAGAIN only means that the input is empty. *error is written on a failure alone, so
            // the caller sets it to 0 beforehand.
            if (count < 0 && errno != EAGAIN && error)
                *error = errno;
            return count == 0;
        }
    }
    return false; // more may wait; the peer's close, if it came, shows on a later call
}

void StreamDescriptor::queue(const QByteArray &data)
{
    output.append(data);
}

StreamDescriptor::Sending StreamDescriptor::flush()
{
    Sending sending;
    while (hasOutput()) {
        // Sent bytes stay in the buffer and outputSent moves past them: of 5000 bytes with 3000
        // taken, the next send offers the 2000 from offset 3000. MSG_NOSIGNAL turns a broken
        // connection into EPIPE instead of a SIGPIPE, which by default ends the process.
        const ssize_t count = ::send(fd, output.constData() + outputSent,
                                     size_t(output.size() - outputSent), MSG_NOSIGNAL);
        if (count > 0) {
            outputSent += count;
            sending.bytes += count;
        } else if (count < 0 && errno == EINTR) {
            continue;
        } else if (count < 0 && errno == EAGAIN) {
            writeNotifier->setEnabled(true);
            return sending;
        } else {
            // The bytes taken before the failure stay counted in sending.bytes.
            sending.error = count < 0 ? errno : EPIPE;
            return sending;
        }
    }
    output.clear();
    outputSent = 0;
    // An idle socket is writable nearly all the time, so a notifier left on would wake the event
    // loop without end. There is none yet when nothing was ever opened.
    if (writeNotifier)
        writeNotifier->setEnabled(false);
    return sending;
}

void StreamDescriptor::shutDownSending()
{
    ::shutdown(fd, SHUT_WR);
}

QString StreamDescriptor::peerAddress() const
{
    // Asks the system on each call, so it needs the descriptor still open.
    return socketaddress::peerOf(fd).toString();
}

QString StreamDescriptor::describeError(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}
