#include "answeringserver.h"

#include <QTcpSocket>
#include <QTimer>

AnsweringServer::AnsweringServer(QByteArrayList pieces, QObject *parent)
    : QObject(parent), pieces(std::move(pieces))
{
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *caller = server.nextPendingConnection()) {
            connect(caller, &QTcpSocket::disconnected, caller, &QObject::deleteLater);
            connect(caller, &QTcpSocket::readyRead, this, [this, caller] {
                received += caller->readAll();
                if (!silent && received.endsWith("\r\n") && !caller->property("answered").toBool()) {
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
        QTimer::singleShot(delay, caller, [caller, piece] { caller->write(piece); });
        delay += 60;
    }
    QTimer::singleShot(delay, caller, [caller] { caller->disconnectFromHost(); });
}

quint16 closedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort(); // closed again when probe goes
}
