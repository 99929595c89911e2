#include "clientsocket.h"

#include "socketerrors.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

ClientSocket::ClientSocket(QObject *parent)
    : QObject(parent), timer(new QTimer(this))
{
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &ClientSocket::handleTimeout);
}

ClientSocket::~ClientSocket()
{
    close();
}

void ClientSocket::setLocalPort(quint16 port)
{
    localPort = port;
}

void ClientSocket::setRemoteHost(const QString &host)
{
    remoteHost = host;
}

void ClientSocket::setRemotePort(quint16 port)
{
    remotePort = port;
}

void ClientSocket::setBufferSize(qint64 bytes)
{
    bufferSize = bytes;
}

void ClientSocket::setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds idle)
{
    connectTimeout = connect;
    idleTimeout = idle;
}

void ClientSocket::connectToRemote()
{
    close();
    socket = new QTcpSocket(this);
    socket->setReadBufferSize(bufferSize); // each arrival is at most this much; 0 is unbounded
    connect(socket, &QTcpSocket::connected, this, &ClientSocket::handleConnected);
    connect(socket, &QTcpSocket::readyRead, this, &ClientSocket::handleReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &ClientSocket::handleError);
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        timer->stop();
        emit disconnected();
    });
    if (localPort != 0)
        socket->bind(QHostAddress::Any, localPort);
    timer->start(connectTimeout);
    socket->connectToHost(remoteHost, remotePort);
}

void ClientSocket::close()
{
    timer->stop();
    if (!socket)
        return;
    QTcpSocket *closing = socket;
    socket = nullptr;
    closing->disconnect(this);
    closing->abort();
    closing->deleteLater();
}

qint64 ClientSocket::send(const QByteArray &data)
{
    return socket ? socket->write(data) : -1;
}

QByteArray ClientSocket::receive(qint64 length)
{
    return socket ? socket->read(length) : QByteArray();
}

bool ClientSocket::isConnected() const
{
    return socket && socket->state() == QAbstractSocket::ConnectedState;
}

QString ClientSocket::remoteHostName() const
{
    return socket ? socket->peerName() : QString();
}

QString ClientSocket::remoteHostAddress() const
{
    return socket ? socket->peerAddress().toString() : QString();
}

void ClientSocket::handleConnected()
{
    timer->start(idleTimeout);
    emit connected();
}

void ClientSocket::handleReadyRead()
{
    timer->start(idleTimeout);
    // The owner reads what is announced in its handler.
    if (socket && socket->bytesAvailable() > 0)
        emit dataArrival(socket->bytesAvailable());
}

void ClientSocket::handleError()
{
    if (!socket)
        return;
    // The peer closing its side is the normal end of an answer; disconnected() reports it.
    if (socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    timer->stop();
    int response = 1;
    emit errorOccurred(SocketError::fromQt(socket->error()), socket->errorString(), response);
    if (response != 0)
        close();
}

void ClientSocket::handleTimeout()
{
    int response = 1;
    emit timedOut(response);
    if (response != 0)
        close();
}
