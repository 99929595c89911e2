/*
 * Plays the scripted answer to each caller by timers, so the event loop must run for anything to
 * be sent. A line ending in the received bytes leads to answer(), which schedules the pieces and
 * then end(). Pieces, ending and received bytes are shared between callers.
 */
#include "answeringserver.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

AnsweringServer::AnsweringServer(QByteArrayList replyPieces, QObject *parent)
    : QObject(parent), pieces(std::move(replyPieces))
{
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *caller = server.nextPendingConnection()) {
            connect(caller, &QTcpSocket::disconnected, this, [this] { ++callersGone; });
            connect(caller, &QTcpSocket::disconnected, caller, &QObject::deleteLater);
            connect(caller, &QTcpSocket::readyRead, this, [this, caller] {
                received += caller->readAll();
                if (!silent && received.endsWith("\r\n")
                    && !caller->property("answered").toBool()) {
                    // Set first, so later bytes from this caller cannot start a second answer.
                    caller->setProperty("answered", true);
                    answer(caller);
                }
            });
        }
    });
}

bool AnsweringServer::listen(const QHostAddress &address)
{
    return server.listen(address, 0);
}

void AnsweringServer::answer(QTcpSocket *caller)
{
    int delay = 0;
    for (const QByteArray &piece : std::as_const(pieces)) {
        // With the caller as context, a piece still due is dropped once the socket is deleted.
        QTimer::singleShot(delay, caller, [caller, piece] { caller->write(piece); });
        delay += 60;
    }
    // Two pieces go at 0 and 60 ms, the ending at 120.
    QTimer::singleShot(delay, caller, [this, caller] { end(caller); });
}

void AnsweringServer::end(QTcpSocket *caller)
{
    switch (ending) {
    case Ending::Close:
        caller->disconnectFromHost();
        break;
    case Ending::Reset: {
        // abort() discards unsent data, so the pieces are pushed out first.
        caller->flush();
        const linger abortive {1, 0}; // closing then sends a reset instead of the end of data
        ::setsockopt(int(caller->socketDescriptor()), SOL_SOCKET, SO_LINGER, &abortive,
                     sizeof abortive);
        caller->abort();
        break;
    }
    case Ending::Drip: {
        // Owned by the caller, so it stops when the socket is deleted.
        auto *drip = new QTimer(caller);
        connect(drip, &QTimer::timeout, caller, [caller] { caller->write("."); });
        drip->start(50);
        break;
    }
    case Ending::Hang:
        break;
    }
}

quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}
