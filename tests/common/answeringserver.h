#pragma once

#include <QByteArrayList>
#include <QObject>
#include <QTcpServer>

// A finger server for client tests: for each caller it reads the query line, then sends the
// answer pieces a short while apart (so each reaches the client as an arrival of its own) and
// ends the connection. A silent server accepts and never says a word.
class AnsweringServer : public QObject
{
    Q_OBJECT

public:
    // How the answer ends after its pieces: an orderly close; a reset, which the client's system
    // reports as ECONNRESET; or not at all: the server goes on sending one byte at a time, a
    // short while apart, until the caller goes (drip), or says nothing more (hang).
    enum class Ending { Close, Reset, Drip, Hang };

    explicit AnsweringServer(QByteArrayList pieces, QObject *parent = nullptr);

    bool listen(const QHostAddress &address = QHostAddress::LocalHost);
    quint16 port() const { return server.serverPort(); }

    void setSilent(bool staySilent) { silent = staySilent; }
    void setEnding(Ending howItEnds) { ending = howItEnds; }

    // What the last caller sent before the server answered.
    QByteArray received;
    // Callers whose connection has ended, whichever side ended it.
    int callersGone = 0;

private:
    void answer(QTcpSocket *caller);
    void end(QTcpSocket *caller);

    QTcpServer server;
    QByteArrayList pieces;
    bool silent = false;
    Ending ending = Ending::Close;
};

// A loopback port that nothing listens on.
quint16 closedLoopbackPort();
