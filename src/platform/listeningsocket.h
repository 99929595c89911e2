#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;

// The listening side of the finger server. Every caller that reaches it is announced by
// callerWaiting with a handle; the handle waits here, oldest first, until a slot socket takes it
// over with handOver(). A caller nobody takes is not dropped: it stays waiting and is offered
// again by offerWaiting(), so a full pool only delays callers.
class ListeningSocket : public QObject
{
    Q_OBJECT

public:
    explicit ListeningSocket(QObject *parent = nullptr);
    ~ListeningSocket() override;

    // Where to ask for the finger port when the system refuses it to this program; empty for
    // no helper.
    void setPortHelper(const QString &path);
    // Starts listening at once; false with errorString() when the port cannot be had, in the
    // program's own words, never translated (the pane shows them).
    bool listen(const QHostAddress &address, quint16 port);
    bool isListening() const;
    QString errorString() const;
    quint16 localPort() const;

    // Callers accepted by the system and not yet taken by a slot.
    int waitingCount() const;
    // Removes a waiting handle from the queue; from then on it belongs to the caller of this
    // function. False when the handle is not waiting here.
    bool handOver(qintptr handle);
    // Announces the oldest waiting caller again, and the one after it as long as each is
    // taken. Call it whenever a slot frees.
    void offerWaiting();

    // How many callers may wait here before the rest are left in the system's own queue.
    static constexpr int MaxWaiting = 256;

signals:
    // A caller waits; hand its handle to a slot socket to take it, or leave it waiting.
    void callerWaiting(qintptr handle);

private:
    class Server;
    void enqueue(qintptr handle);

    std::unique_ptr<Server> server;
    QList<qintptr> waiting;
    bool offering = false;
    QString portHelper;
    QString failure;
};
