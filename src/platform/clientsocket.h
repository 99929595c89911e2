#pragma once

#include <QObject>
#include <QString>

#include <chrono>

class QTcpSocket;
class QTimer;

// The finger client's socket. Every operation returns at once; what becomes of it arrives later
// as one of the signals below. close() ends the connection and silences the socket: no signal
// comes after it until the next connectToRemote().
class ClientSocket : public QObject
{
    Q_OBJECT

public:
    explicit ClientSocket(QObject *parent = nullptr);
    ~ClientSocket() override;

    void setLocalPort(quint16 port);
    void setRemoteHost(const QString &host);
    void setRemotePort(quint16 port);
    void setBufferSize(qint64 bytes);

    // A connect that gets no answer within connectTimeout raises timedOut, and so does a
    // connection that receives nothing for idleTimeout, so a silent server cannot hold a
    // query for ever.
    void setTimeouts(std::chrono::milliseconds connectTimeout, std::chrono::milliseconds idleTimeout);

    void connectToRemote();
    void close();

    qint64 send(const QByteArray &data);
    QByteArray receive(qint64 length);

    bool isConnected() const;
    QString remoteHostName() const;
    QString remoteHostAddress() const;

signals:
    void connected();
    void dataArrival(qint64 byteCount);
    // A handler that leaves response non-zero lets the socket abort the connection itself.
    void errorOccurred(int code, const QString &description, int &response);
    void timedOut(int &response);
    void disconnected();

private:
    void handleConnected();
    void handleReadyRead();
    void handleError();
    void handleTimeout();

    QTcpSocket *socket = nullptr;
    QTimer *timer = nullptr;
    QString remoteHost;
    quint16 remotePort = 0;
    quint16 localPort = 0;
    qint64 bufferSize = 0;
    std::chrono::milliseconds connectTimeout{30000};
    std::chrono::milliseconds idleTimeout{60000};
};
