/*
 * Sends each caller the current answer as soon as bytes arrive from it, then closes the
 * connection.
 */
#include "planserver.h"

#include <QTcpSocket>

PlanServer::PlanServer()
{
    server.listen(QHostAddress::LocalHost);
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *caller = server.nextPendingConnection()) {
            connect(caller, &QTcpSocket::readyRead, caller, [this, caller] {
                queries << caller->readAll();
                // The query is recorded even while holding, so a test can see that it came.
                if (holding)
                    return;
                caller->write(answer);
                caller->disconnectFromHost();
            });
            connect(caller, &QTcpSocket::disconnected, caller, &QObject::deleteLater);
        }
    });
}
