#pragma once

#include "client/fingerrequest.h"

#include <QObject>

#include <deque>

class FingerWindow;
class MessageBoxes;
class QuerySession;

// Runs the finger queries that reach the window from outside it: the command line, the
// queries a second start of the program hands on, and the finger links clicked in the pane.
// Each one goes to the window's query session, and shows in the host and username boxes as if
// typed there; one that arrives while the window is busy waits for the running query to end, so
// none is lost and none cuts another short. At most MostWaiting wait; a handed query past them is
// refused, so that callers cannot make the window hold without end.
//
// A query to a port other than 79 runs only once the user has agreed to it in a box that names
// host and port: a web page can hand the program a finger:// link, and the query line sent to
// another service's port would be read as a command there. The box opens from the event loop,
// never inside the call that hands the query on, so a second start gets its answer at once.
class QueryRequests : public QObject
{
    Q_OBJECT

public:
    QueryRequests(FingerWindow &mainWindow, MessageBoxes &messageBoxes, QObject *parent = nullptr);

    static constexpr qsizetype MostWaiting = 32;

    void run(const FingerRequest &request);
    // Brings the window to the front: restored if minimized, raised and activated, with the
    // activation token another start's launcher gave it, if any.
    void present(const QByteArray &activationToken = QByteArray());

    // A query handed on by another start: the text as its command line gave it, or empty when
    // it only asks for the window. Returns why it is refused, empty when it is taken: a text that
    // is no query, or a query when MostWaiting wait already; either way the window comes forward,
    // with the token that came with the query.
    QString takeHandedQuery(const QString &query, const QByteArray &activationToken = QByteArray());

    qsizetype waitingCount() const { return qsizetype(waiting.size()); }

    // The question the box asks before a query goes to a port other than 79.
    static QString portQuestion(const FingerRequest &request);

private:
    struct Waiting
    {
        FingerRequest request;
        bool agreed = false; // the user has agreed to its port
    };

    void runNext();
    void askAboutNext();

    FingerWindow &window;
    QuerySession &session;
    MessageBoxes &boxes;
    std::deque<Waiting> waiting;
    bool asking = false;       // the box about a port is open
    bool askingQueued = false; // a call to open it waits in the event loop
};
