#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QTcpServer>

// A finger server for client tests: for each caller it reads the query line, then sends the
// answer pieces a short while apart (so each reaches the client as an arrival of its own) and
// closes. A silent server accepts and never says a word.
class AnsweringServer : public QObject
{
    Q_OBJECT

public:
    explicit AnsweringServer(QByteArrayList pieces, QObject *parent = nullptr);

    bool listen(const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const { return server.serverPort(); }

    void setSilent(bool silent) { this->silent = silent; }

    // What the last caller sent before the server answered.
    QByteArray received;

private:
    void answer(QTcpSocket *caller);

    QTcpServer server;
    QByteArrayList pieces;
    bool silent = false;
};

// A loopback port that nothing listens on.
quint16 closedLoopbackPort();
