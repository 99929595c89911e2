#pragma once

#include "socketerrors.h"
#include "streamdescriptor.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

// One connection slot of the finger server: it takes over a caller waiting at the listening
// socket and reports what happens on the connection as signals. Every operation returns at
// once.
//
// Closing is graceful: close() stops the signals, lets the queued output reach the system,
// shuts the sending side and goes on reading and throwing away whatever the caller still sends
// until the caller closes or a short linger ends. Closing a connection with unread input would
// make the system answer with a reset, and a reset destroys the reply still on its way.
// closed() tells when the connection is really gone and the slot can take a new caller.
class SlotSocket : public QObject
{
    Q_OBJECT

public:
    explicit SlotSocket(QObject *parent = nullptr);
    ~SlotSocket() override;

    // Takes over a connection handed out by the listening socket. The handle is the slot's
    // from this call on: false, with the handle closed, when the slot still holds a connection
    // or the handle is not a socket it can use.
    bool accept(qintptr handle);

    // Whether the slot holds a caller and has not started closing.
    bool isConnected() const;
    // The caller's address, known from accept() on, also when the caller has reset the
    // connection already; an IPv4 caller on a dual-stack listener shows in plain IPv4 form.
    QString peerAddress() const;
    // Milliseconds since accept() while the caller has sent nothing; -1 once it has.
    qint64 silentMsecs() const;
    // Whether the connection that closed last had handed the system every byte written to it,
    // without a reset or a stalled send cutting it short: false when the caller left before
    // the whole reply. Known from closed() on.
    bool deliveredAll() const { return delivered; }

    // Bytes the caller sent that wait to be read.
    qint64 bytesAvailable() const { return received.size(); }
    // Takes up to maxSize of the bytes that wait, oldest first.
    QByteArray read(qint64 maxSize);
    QByteArray readAll() { return read(bytesAvailable()); }
    // Queues bytes to send and sends them as the connection takes them; -1 when the slot is
    // not connected.
    qint64 write(const QByteArray &data);
    // Ends the connection gracefully, as described above. closed() follows.
    void close();
    // Ends the connection at once, without linger. closed() follows.
    void abort();
    // Raises timedOut now, as if the caller had been silent for the whole time-out.
    void timeOutNow();

    // The most bytes that wait for the owner to read them (1024 unless set): the slot reads no
    // more from the caller until the owner has read.
    void setReadBufferSize(int bytes);
    // Time a caller may stay silent after accept() before timedOut; 0 for never.
    // Applies to the running wait as well, counted from accept().
    void setIdleTimeout(std::chrono::milliseconds timeout);
    // How long a closing connection waits for the caller to close after the reply went out,
    // and how long output may make no progress before the connection is dropped.
    void setLingerTimeout(std::chrono::milliseconds timeout);
    void setWriteStallTimeout(std::chrono::milliseconds timeout);

signals:
    // Bytes have arrived; bytesAvailable() tells how many.
    void readyRead();
    // The caller closed its side.
    void disconnected();
    // The caller was silent for the idle time-out. The connection stays until the owner
    // closes or aborts it.
    void timedOut();
    // The connection failed. It stays until the owner closes or aborts it.
    void errorOccurred(SocketError error, const QString &description);
    // The connection is gone (after close or abort); always delivered later through the event
    // loop, never from inside a call into the slot.
    void closed();

private:
    enum class State { Idle, Connected, Closing };

    void readReady();
    void writeReady();
    bool flush(bool raiseErrors);
    void shutWrite();
    void finish();
    void raiseError(int errorNumber);
    void armIdleTimer();

    State state = State::Idle;
    StreamDescriptor descriptor;
    bool sentAnything = false;
    bool peerClosed = false;
    bool writeShut = false;
    bool cutShort = false; // a reset or a failed send met the connection
    bool delivered = false;
    QByteArray received;
    bool receivedAny = false;
    QElapsedTimer sinceAccept;
    QString address;
    int readBufferSize = 1024;
    std::chrono::milliseconds idleTimeout {30000};
    std::chrono::milliseconds lingerTimeout {2000};
    std::chrono::milliseconds writeStallTimeout {30000};
    QTimer idleTimer;
    QTimer lingerTimer;
    QTimer writeStallTimer;
};
