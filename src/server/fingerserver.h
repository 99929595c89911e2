#pragma once

#include "callerlist.h"
#include "closedforothers.h"
#include "platform/listeningsocket.h"
#include "platform/peernamelookup.h"
#include "platform/socketerrors.h"
#include "slotpool.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

// How long the server waits on its callers. The defaults are the program's; tests shorten them.
struct ServerTimeouts
{
    using milliseconds = std::chrono::milliseconds;
    milliseconds idle {30000};        // a caller that sends nothing this long is let go, unanswered
    milliseconds pressure {2000};     // the same when every slot is in use and other callers wait
    milliseconds linger {2000};       // after the reply, the wait for the caller to close its side
    milliseconds writeStall {30000};  // a reply that makes no progress this long is given up
    milliseconds nameWait {1000};     // a caller's log line waits this long for its host name
    milliseconds closesQuiet {10000}; // connections closed for others are logged after this
                                      // long without another such close,
    milliseconds closesLongest {60000}; // or this long after the first of them at the latest
    milliseconds portRetry {15000};     // a port another program holds is asked for this often
};

// The finger server: one listener and up to 50 connection slots. Every caller that sends
// anything is logged once and answered once with the reply of that moment, whatever it asked;
// callers beyond the 50 wait at the listener and are taken fairly between addresses as slots
// free. While callers from one address wait, another address that holds more than its share of
// the slots gives up its silent ones at once, and any silent slot goes after a short time-out,
// the busiest address's first.
class FingerServer : public QObject
{
    Q_OBJECT

public:
    static constexpr int MaxSlots = 50;

    explicit FingerServer(QObject *parent = nullptr);
    ~FingerServer() override;

    // The reply every caller is sent from now on; the banner goes into it at the first answer.
    void setReply(const QString &text);
    // Where to ask for port 79 when the system refuses it to this program; empty for none.
    void setPortHelper(const QString &path);
    // Starts listening; false with errorString() when it cannot. While another program holds
    // the port, it is asked for again every portRetry for as long as this server lives, and
    // portCameFree() tells when it came; for any other failure waiting changes nothing, and
    // it is not asked for again. Once listening, the server listens until it goes.
    bool listen(const QHostAddress &address, quint16 port);
    bool isListening() const;
    bool isWaitingForPort() const { return retryTimer.isActive(); }
    // How long a port another program holds is waited for between two attempts.
    std::chrono::milliseconds portRetryInterval() const { return timeouts.portRetry; }
    // How often the port has been asked for, the first listen() included.
    int listenAttempts() const { return attempts; }
    // In the program's own words, the same in every language.
    QString errorString() const;
    const ListenFailure &listenFailure() const;
    quint16 serverPort() const;

    // Connection slots that exist, in use or free.
    int serverSlotCount() const;
    int slotsInUse() const;
    // Callers accepted by the system that wait for a slot.
    int waitingCallers() const;

    void setTimeouts(const ServerTimeouts &timeouts);
    // Where callers' host names come from: the system's resolver unless another is set.
    void setPeerNameLookup(PeerNameLookup *lookup);

signals:
    // A caller is answered: the line to log, without its line end, and the caller as the line
    // names it. It comes at once when the caller's host name is known, else when the lookup
    // answers, or without the name when the lookup takes too long.
    void callerLogged(const QString &line, const CallerEntry &caller);
    // The connection of a caller logged while its reply was on its way has ended.
    void callerEnded(quint64 id, CallerEnding ending);
    // A connection ended without a request: silent, reset, or closed to serve others.
    void askedNothing();
    // Whether the server listens, waits for its port or why it cannot have it has changed.
    void servingChanged();
    // A port another program held has come free, and the server listens on it now.
    void portCameFree();
    // Connections were closed to serve others: one line per address when the episode ends (see
    // ClosedForOthers).
    void closuresLogged(const QString &line);

private:
    void takeCaller(qintptr handle);
    std::unique_ptr<SlotSocket> makeSocket(ServerSlot &slot);
    void configure(SlotSocket &socket) const;
    void answer(ServerSlot &slot);
    void callerLeft(ServerSlot &slot);
    void connectionFailed(ServerSlot &slot, SocketError error);
    void slotClosed(ServerSlot &slot);
    void sendReply(ServerSlot &slot, const QString &text);
    void releaseSlot(ServerSlot &slot);
    void checkPressure();
    void closeForOthers(ServerSlot &slot);
    void countClosedForOthers(const AddressGroup &group);
    void logClosedForOthers();
    void logCaller(CallerEntry caller);
    void emitCallerLine(CallerEntry caller, const QString &name);
    void callerFinished(quint64 id, CallerEnding ending);
    void nameFound(const QString &address, const QString &name);
    void nameWaitEnded(quint64 id);
    void askForPortAgain();

    QString reply;
    ListeningSocket listener;
    SlotPool pool {MaxSlots};
    ServerTimeouts timeouts;
    QTimer pressureTimer;
    QTimer closesQuietTimer;
    QTimer closesDeadlineTimer; // not pushed back by further closes, unlike the quiet one
    QTimer retryTimer;          // runs exactly while another program holds the port
    QHostAddress listenAddress;
    quint16 listenPort = 0;
    int attempts = 0;
    ClosedForOthers closedForOthers;
    SystemPeerNameLookup systemLookup;
    PeerNameLookup *lookup = &systemLookup;
    QList<CallerEntry> waitingLines; // callers answered whose name is still being looked for
    quint64 lastCallerId = 0;
};
