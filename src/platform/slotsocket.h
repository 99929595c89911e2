#pragma once

#include "socketerrors.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

// One connection slot of the finger server: it takes over a caller waiting at the listening
// socket and reports what happens on the connection as events. Every operation returns at once.
//
// Closing is graceful: close() stops the events, lets the queued output reach the system,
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

    // Takes over a connection handed out by the listening socket; the slot then owns it.
    // False when the slot still holds a connection or the handle is not a connected socket.
    bool accept(qintptr handle);

    // Connected flag: the slot holds a caller and has not started closing.
    bool isConnected() const;
    // Closing: close() was called and the connection is winding down.
    bool isClosing() const;
    // Busy flag: output is queued that the system has not taken yet.
    bool isBusy() const;
    // The caller's address, known from accept() on, also when the caller has reset the
    // connection already; an IPv4 caller on a dual-stack listener shows in plain IPv4 form.
    QString peerAddress() const;
    // Milliseconds since accept() while the caller has sent nothing; -1 once it has.
    qint64 silentMsecs() const;

    // Receive data: the bytes of the last data arrival (at most the buffer size), then empty.
    QByteArray receive();
    // Queues bytes to send; false when the slot is not connected.
    bool send(const QByteArray &data);
    // Action close.
    void close();
    // Ends the connection at once, without linger. closed() follows.
    void abort();
    // Raises the timeout event now, as if the caller had been silent for the whole time-out.
    void timeOutNow();

    // Buffer size: the most bytes one data arrival reads (1024 unless set).
    void setBufferSize(int bytes);
    // Time a caller may stay silent after accept() before the timeout event; 0 for never.
    // Applies to the running wait as well, counted from accept().
    void setIdleTimeout(int msecs);
    // How long a closing connection waits for the caller to close after the reply went out,
    // and how long output may make no progress before the connection is dropped.
    void setLingerTimeout(int msecs);
    void setWriteStallTimeout(int msecs);

signals:
    // That many bytes arrived; read them with receive().
    void dataArrival(qint64 length);
    // The caller closed its side.
    void disconnected();
    // The caller was silent for the idle time-out. The connection stays until the owner
    // closes or aborts it.
    void timedOut();
    // The connection failed. It stays, reading no more, until the owner closes or aborts it.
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
    void drainInput();
    void finish();
    void raiseError(int errorNumber);
    void armIdleTimer();

    State state = State::Idle;
    int fd = -1;
    QSocketNotifier *readNotifier = nullptr;
    QSocketNotifier *writeNotifier = nullptr;
    QByteArray output;
    qsizetype outputSent = 0;
    bool sentAnything = false;
    bool peerClosed = false;
    bool writeShut = false;
    QByteArray received;
    bool receivedAny = false;
    QElapsedTimer sinceAccept;
    QString address;
    int bufferSize = 1024;
    int idleTimeoutMs = 30000;
    int lingerTimeoutMs = 2000;
    int writeStallTimeoutMs = 30000;
    QTimer idleTimer;
    QTimer lingerTimer;
    QTimer writeStallTimer;
};
