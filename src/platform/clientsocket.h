#pragma once

#include "socketerrors.h"
#include "streamdescriptor.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

class QHostInfo;

// The finger client's socket. Every operation returns at once; what becomes of it arrives later
// as one of the signals below, never from inside a call into the socket. close() ends the
// connection and silences the socket: no signal comes after it until the next connectToHost().
//
// It drives a descriptor of its own, so that it can tell a peer that resets the connection
// (errorOccurred with ResetByPeer: the answer may be cut short) from one that closes it
// (disconnected: the answer is complete). Qt's sockets report both the same way.
class ClientSocket : public QObject
{
    Q_OBJECT

public:
    // The program's time-outs, which a socket has until setTimeouts() gives others: how long a
    // connect waits for an answer, and a connection for data.
    static constexpr std::chrono::milliseconds DefaultConnectTimeout = std::chrono::seconds(30);
    static constexpr std::chrono::milliseconds DefaultIdleTimeout = std::chrono::seconds(60);

    explicit ClientSocket(QObject *parent = nullptr);
    ~ClientSocket() override;

    // The most bytes that wait for the owner to read them: the socket reads no more from the
    // connection until the owner has read. 0 for no bound.
    void setReadBufferSize(qint64 bytes);

    // A connect that gets no answer within connectTimeout raises timedOut, and so does a
    // connection that receives nothing for idleTimeout, so a silent server cannot hold a
    // query for ever.
    void setTimeouts(std::chrono::milliseconds connectTimeout,
                     std::chrono::milliseconds idleTimeout);

    // Looks the host up and tries its addresses in the order the lookup gives them, until one
    // takes the connection. The host is a host name, an address, or an IPv6 address in
    // brackets as URLs write it ("[::1]").
    void connectToHost(const QString &host, quint16 port);
    void close();

    // Queues the bytes and sends them as the connection takes them; -1 when not connected.
    qint64 write(const QByteArray &data);
    // Bytes that have arrived and wait to be read.
    qint64 bytesAvailable() const { return received.size(); }
    // Takes up to maxSize of the bytes that wait, oldest first.
    QByteArray read(qint64 maxSize);
    QByteArray readAll() { return read(bytesAvailable()); }

    bool isConnected() const;
    // The address the connection went to, once connected.
    QString peerAddress() const;

signals:
    void connected();
    // Bytes have arrived; bytesAvailable() tells how many.
    void readyRead();
    // The connect failed or the connection broke; the connection is gone.
    void errorOccurred(SocketError error, const QString &description);
    // The connect or the wait for data took too long; the connection stays until close().
    void timedOut();
    // The peer closed its side: it has sent all it will send.
    void disconnected();

private slots:
    void hostFound(const QHostInfo &info);

private:
    enum class State { Idle, LookingUp, Connecting, Connected, PeerClosed };

    void connectToNextAddress();
    void readReady();
    void handOnArrivals();
    void writeReady();
    void fail(SocketError error, const QString &description);
    void failWithErrno(int errorNumber);

    State state = State::Idle;
    StreamDescriptor descriptor;
    int lookupId = -1;
    QList<QHostAddress> addresses; // still to be tried
    QHostAddress peer;
    int lastErrno = 0;
    QByteArray received; // announced to the owner, not yet taken
    QByteArray inbox;    // read from the kernel, not yet announced
    qsizetype inboxTaken = 0;
    QTimer timer;

    quint16 port = 0;
    qint64 readBufferSize = 0;
    std::chrono::milliseconds connectTimeout = DefaultConnectTimeout;
    std::chrono::milliseconds idleTimeout = DefaultIdleTimeout;
};
