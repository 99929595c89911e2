/*
 * Runs one finger query at a time. start() raises the busy state, checks the host, records it in
 * the history and starts the FingerQuery, whose finished signal lowers the state again; a start
 * that fails a check goes through refuse(), which lowers it instead.
 */
#include "querysession.h"

#include "platform/clientsocket.h"

QuerySession::QuerySession(quint16 fingerPort, std::chrono::milliseconds connectTimeout,
                           std::chrono::milliseconds idleTimeout, QObject *parent)
    : QObject(parent), port(fingerPort)
{
    socket = new ClientSocket(this);
    socket->setTimeouts(connectTimeout, idleTimeout);
    fingerQuery = new FingerQuery(socket, this);
    connect(fingerQuery, &FingerQuery::finished, this, [this] {
        setBusy(false);
        emit runningChanged(false);
    });
}

void QuerySession::start(FingerQuery::Kind kind, const QString &host, const QString &user)
{
    if (busy)
        return;
    // Set before starting() is emitted, so a slot that calls start() again returns at once.
    setBusy(true);
    emit starting(host, user);
    // Cleared before the checks, so a refused start leaves no earlier query to watch.
    last.reset();
    if (host.isEmpty()) {
        refuse(tr("Please enter a Host name"));
        return;
    }
    // A port the host names must be clear before anything is sent or remembered.
    const HostAndPort target = FingerQuery::target(kind, host, port);
    if (!target.isValid()) {
        refuse(target.error);
        return;
    }

    const HostHistory::Update change = hosts.update(host);
    if (change != HostHistory::Update::Unchanged)
        emit hostRemembered(host, change);
    last =
        WatchedQuery {host, user, kind == FingerQuery::Kind::Long, WatchedQuery::DefaultInterval};
    fingerQuery->start(kind, host, FingerQuery::queryText(kind, user), target);
    // Asks the query rather than passing true, in case it has already ended inside start().
    emit runningChanged(fingerQuery->isRunning());
}

void QuerySession::refuse(const QString &reason)
{
    emit refused(reason);
    setBusy(false);
}

void QuerySession::setBusy(bool on)
{
    busy = on;
    emit busyChanged(on);
}
