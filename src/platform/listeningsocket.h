#pragma once

#include "addressgroup.h"
#include "fairwaitinglist.h"
#include "listenfailure.h"
#include "readablewatch.h"

#include <QHostAddress>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTcpServer;

// The listening side of the finger server. Every caller is accepted as it arrives and waits
// here until a slot socket takes it over with handOver(); callerWaiting announces the one to
// take next, chosen fairly between addresses (see FairWaitingList). A caller nobody takes is not
// dropped: it stays waiting and is offered again by offerWaiting(), so a full pool only delays
// callers. Only when the waiting list is full does a caller go: the newest of the address with
// the most connections.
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
    // Why the last listen() failed, as far as waiting could change it.
    const ListenFailure &failure() const { return lastFailure; }
    quint16 localPort() const;

    // Callers accepted and not yet taken by a slot.
    int waitingCount() const;
    // Removes a waiting handle from the list; from then on it belongs to the caller of this
    // function, and it counts as a slot its address group holds until release(). Gives the
    // group, or nothing when the handle is not waiting here.
    std::optional<AddressGroup> handOver(qintptr handle);
    // A slot that took a caller of the group is free again.
    void release(const AddressGroup &group);
    // Announces the caller to take next, and the one after it as long as each is taken. Call
    // it whenever a slot frees.
    void offerWaiting();

    int slotsHeld(const AddressGroup &group) const;
    // Waiting callers whose addresses hold fewer slots than their fair share.
    int waitingWithinShare() const;

    // The slots one address may hold while callers from others wait. A polite host opens one
    // connection at a time; eight leave room for a site behind one address (a university's
    // NAT, a shared shell host) fingering at once, while six such addresses still find slots
    // free among the 50, and a hostile address holds no more than a sixth of them.
    static constexpr int FairShare = 8;

signals:
    // A caller waits; hand its handle to a slot socket to take it, or leave it waiting.
    void callerWaiting(qintptr handle);
    // A waiting caller was closed because the list was full.
    void callerDropped(const AddressGroup &group);

private:
    class Server;
    void enqueue(qintptr handle);

    std::unique_ptr<Server> server;
    FairWaitingList waiting;
    ReadableWatch sent; // which waiting callers have sent something
    bool offering = false;
    QString portHelper;
    QString failureText;
    ListenFailure lastFailure;
};
