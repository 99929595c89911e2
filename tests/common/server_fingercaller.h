#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>
#include <QTest>

#include <memory>

// A finger caller for tests: connects, sends what the test says in as many pieces as it likes,
// and collects every byte of the answer until the server closes.
class FingerCaller
{
public:
    FingerCaller()
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket,
                         [this] { received += socket.readAll(); });
        QObject::connect(&socket, &QTcpSocket::disconnected, &socket, [this] { closed = true; });
        QObject::connect(&socket, &QTcpSocket::errorOccurred, &socket,
                         [this](QAbstractSocket::SocketError error) {
                             received += socket.readAll();
                             if (error == QAbstractSocket::RemoteHostClosedError)
                                 closed = true;
                             else
                                 failed = true;
                         });
    }

    // From a loopback source address of the test's choice, so that one test can be several
    // hosts (the whole of 127.0.0.0/8 is this machine's).
    void call(quint16 port, const QHostAddress &host = QHostAddress::LocalHost,
              const QHostAddress &from = QHostAddress())
    {
        if (!from.isNull())
            socket.bind(from);
        socket.connectToHost(host, port);
    }
    bool isConnected() const { return socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QByteArray &bytes) { socket.write(bytes); }
    void leave() { socket.disconnectFromHost(); }

    QTcpSocket socket;
    QByteArray received;
    bool closed = false;
    bool failed = false;
};

using FingerCallerPtr = std::unique_ptr<FingerCaller>;

// One finger caller: sends the query, reads the reply until the server closes.
inline QByteArray fingerOnce(quint16 port, const QByteArray &query = "bob\r\n")
{
    FingerCaller caller;
    caller.call(port);
    caller.send(query);
    if (!QTest::qWaitFor([&] { return caller.closed || caller.failed; }, 5000))
        return "(no close)";
    return caller.received;
}
