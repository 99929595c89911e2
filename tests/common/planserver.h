#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QTcpServer>

// A finger server on loopback whose plan a test changes between queries: each caller gets the
// answer of the moment once its query line is in, and the connection ends. While holding, it
// keeps its callers waiting, silent.
class PlanServer : public QObject
{
public:
    PlanServer();
    quint16 port() const { return server.serverPort(); }

    QByteArray answer = "Login: bob\r\nPlan:\r\nnone\r\n";
    // What each caller sent, in order.
    QByteArrayList queries;
    bool holding = false;

private:
    QTcpServer server;
};
