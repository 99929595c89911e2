#pragma once

#include "client/fingerquery.h"
#include "client/watchedquery.h"
#include "gui/busystate.h"
#include "profile/hosthistory.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

class ClientSocket;

// The user's finger queries, one at a time, without a widget: it owns the client socket and the
// query, checks the host before anything is sent or remembered, keeps the host history, and
// holds the window's busy state, which the query and the log write set and the window's pointer
// shows. A start while busy does nothing, wherever it comes from: the query row, a link in the
// pane, the command line or another start of the program.
class QuerySession : public QObject, public BusyState
{
    Q_OBJECT

public:
    QuerySession(quint16 fingerPort, std::chrono::milliseconds connectTimeout,
                 std::chrono::milliseconds idleTimeout, QObject *parent = nullptr);

    // A short or long finger of the host and the user as typed.
    void start(FingerQuery::Kind kind, const QString &host, const QString &user);

    FingerQuery &query() const { return *fingerQuery; }
    HostHistory &history() { return hosts; }
    // The query the last start ran, until the next start: what Watch... watches.
    const std::optional<WatchedQuery> &lastQuery() const { return last; }

    bool isBusy() const override { return busy; }
    // Every set and clear is told, also one that changes nothing.
    void setBusy(bool busy) override;

signals:
    void busyChanged(bool busy);
    // A start is taken for this host and user: the query runs, or is refused, next.
    void starting(const QString &host, const QString &user);
    // The start is refused: no host, or one whose port is unclear. Nothing is sent or
    // remembered; the session is still busy while this is told.
    void refused(const QString &reason);
    // The history took the host as its newest entry.
    void hostRemembered(const QString &host, HostHistory::Update change);
    // A query runs from its start to its end.
    void runningChanged(bool running);

private:
    void refuse(const QString &reason);

    quint16 port;
    ClientSocket *socket = nullptr;
    FingerQuery *fingerQuery = nullptr;
    HostHistory hosts;
    std::optional<WatchedQuery> last;
    bool busy = false;
};
