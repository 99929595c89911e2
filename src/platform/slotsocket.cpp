/*
 * Carries one accepted connection through the states Idle, Connected and Closing, driven by the
 * descriptor's readable and writable signals and three single-shot timers. While Connected,
 * arriving bytes collect in a bounded buffer until the owner reads them, and written bytes are
 * queued in the descriptor and flushed. close() moves to Closing, where input is thrown away and
 * the connection ends once the output is gone and the caller has closed, or when a timer or a
 * failure cuts the wait short. Each way out leads through finish(), the one place that goes back
 * to Idle and announces closed().
 */
#include "slotsocket.h"

#include "unreadbytes.h"

SlotSocket::SlotSocket(QObject *parent) : QObject(parent)
{
    idleTimer.setSingleShot(true);
    lingerTimer.setSingleShot(true);
    writeStallTimer.setSingleShot(true);
    connect(&idleTimer, &QTimer::timeout, this, &SlotSocket::timeOutNow);
    connect(&lingerTimer, &QTimer::timeout, this, &SlotSocket::finish);
    connect(&writeStallTimer, &QTimer::timeout, this, &SlotSocket::finish);
    connect(&descriptor, &StreamDescriptor::readable, this, &SlotSocket::readReady);
    connect(&descriptor, &StreamDescriptor::writable, this, &SlotSocket::writeReady);
}

SlotSocket::~SlotSocket()
{
    // The descriptor member closes itself after this body has run; emptying its input first keeps
    // that close from becoming a reset.
    if (descriptor.isOpen())
        descriptor.discardInput();
}

bool SlotSocket::accept(qintptr handle)
{
    // A slot that still holds a connection still holds its descriptor, and refuses.
    if (!descriptor.adopt(handle))
        return false;

    // The flags start afresh here and not in finish(), because deliveredAll() must still answer
    // for the last connection after closed().
    state = State::Connected;
    sentAnything = false;
    peerClosed = false;
    writeShut = false;
    cutShort = false;
    delivered = false;
    received.clear();
    receivedAny = false;
    // Kept as text, because the descriptor cannot be asked any more once it is closed.
    address = descriptor.peerAddress();
    sinceAccept.start();
    descriptor.watchReading(true);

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
    if (state == State::Connected && !peerClosed && !descriptor.isWatchingReading())
        descriptor.watchReading(true);
    return taken;
}

qint64 SlotSocket::write(const QByteArray &data)
{
    if (state != State::Connected)
        return -1;
    descriptor.queue(data);
    // Counts queued bytes, whether or not the system has taken them yet; an empty write leaves
    // close() free to finish at once.
    sentAnything = sentAnything || !data.isEmpty();
    // Errors show up again on the write notifier, where they are reported as signals.
    flush(false);
    // The whole size is reported even when the system took only a part: the rest waits in the
    // descriptor.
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
    if (!sentAnything || (peerClosed && !descriptor.hasOutput())) {
        finish();
        return;
    }
    // Reading may have been off because the buffer was full; Closing needs it on to notice the
    // caller's end. After that end it stays off, since a socket at its end is readable all the
    // time.
    descriptor.watchReading(!peerClosed);
    // Closing has two waits: the stall timer runs while output is left, and the linger timer takes
    // over in shutWrite().
    if (descriptor.hasOutput())
        writeStallTimer.start(writeStallTimeout);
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
    // With a size of 0, readReady() would find the buffer full each time and never receive
    // anything.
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
        int error = 0;
        // discardInput() stands first so that it runs even when peerClosed is already true.
        peerClosed = descriptor.discardInput(&error) || peerClosed;
        cutShort = cutShort || error != 0;
        if (peerClosed) {
            descriptor.watchReading(false);
            // With output still waiting, the end is left to writeReady() or to the stall timer.
            if (!descriptor.hasOutput())
                finish();
        }
        return;
    }
    if (state != State::Connected)
        return;

    const qsizetype waiting = received.size();
    if (waiting >= readBufferSize) {
        descriptor.watchReading(false); // until the owner reads
        return;
    }
    // The buffer grows to its limit so that the bytes land directly behind the waiting ones, then
    // shrinks to what came. With 1000 of 1024 bytes waiting, at most 24 are asked for; if 10
    // arrive, the size becomes 1010.
    received.resize(readBufferSize);
    const StreamDescriptor::Arrival arrival =
        descriptor.receive(received.data() + waiting, readBufferSize - waiting);
    received.resize(waiting + arrival.bytes);
    if (arrival.bytes > 0) {
        receivedAny = true;
        // The first bytes end the idle wait for the rest of this connection: receivedAny keeps
        // setIdleTimeout() from starting it again.
        idleTimer.stop();
        emit readyRead();
        return;
    }
    if (arrival.ended) {
        // The state stays Connected, so the owner can still write a reply to a caller that has
        // only shut its sending side.
        peerClosed = true;
        descriptor.watchReading(false);
        emit disconnected();
        return;
    }
    if (arrival.error != 0) {
        cutShort = true;
        raiseError(arrival.error);
    }
}

void SlotSocket::writeReady()
{
    if (state == State::Idle)
        return;
    // Only a Connected slot reports the failure as a signal; in Closing, flush() has already
    // finished the connection.
    if (!flush(state == State::Connected))
        return;
    if (state == State::Closing && !descriptor.hasOutput()) {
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
    const StreamDescriptor::Sending sending = descriptor.flush();
    // Progress restarts the wait, so the time-out limits a standstill and not the whole send. At
    // 30000 ms, a reply that moves on every 10 seconds may take minutes.
    if (sending.bytes > 0 && state == State::Closing)
        writeStallTimer.start(writeStallTimeout);
    if (sending.error == 0)
        return true;
    cutShort = true;
    if (state == State::Closing) {
        finish();
    } else if (raiseErrors) {
        // A failed socket keeps showing as writable; left on, the notifier would raise the same
        // error again and again.
        descriptor.watchWriting(false);
        raiseError(sending.error);
    } else {
        descriptor.watchWriting(true); // the failure shows again there and is reported then
    }
    return false;
}

void SlotSocket::shutWrite()
{
    // The linger time is started once per connection and cannot be extended.
    if (writeShut)
        return;
    writeShut = true;
    descriptor.shutDownSending();
    lingerTimer.start(lingerTimeout);
}

void SlotSocket::finish()
{
    if (state == State::Idle)
        return;
    idleTimer.stop();
    lingerTimer.stop();
    writeStallTimer.stop();
    // Output still waiting here is a reply the caller never got whole: a stalled send.
    delivered = !cutShort && !descriptor.hasOutput();
    // Unread input would turn the close into a reset, which destroys a reply still on its way.
    descriptor.discardInput();
    // Closing drops the waiting output, so delivered has to be worked out before this.
    descriptor.close();
    state = State::Idle;
    received.clear();
    QMetaObject::invokeMethod(this, &SlotSocket::closed, Qt::QueuedConnection);
}

void SlotSocket::raiseError(int errorNumber)
{
    emit errorOccurred(socketErrorFromErrno(errorNumber),
                       StreamDescriptor::describeError(errorNumber));
}

void SlotSocket::armIdleTimer()
{
    if (idleTimeout.count() == 0) {
        idleTimer.stop();
        return;
    }
    // The wait counts from accept(): with a time-out of 30000 ms set 12000 ms after it, 18000 ms
    // are left. When the time has already passed, the timer gets 0 and fires on the next round of
    // the event loop.
    idleTimer.start(int(qMax<qint64>(0, idleTimeout.count() - sinceAccept.elapsed())));
}
