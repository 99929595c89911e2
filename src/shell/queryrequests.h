#pragma once

#include "fingerrequest.h"

#include <QObject>

#include <deque>

class FingerWindow;

// Runs the finger queries that reach the window from outside it: the command line, the
// queries a second start of the program hands on, and the finger links clicked in the pane.
// Each one fills the host and username boxes and runs as the buttons would; one that arrives
// while the window is busy waits for the running query to end, so none is lost and none cuts
// another short. At most MostWaiting wait; a handed query past them is refused, so that callers
// cannot make the window hold without end.
class QueryRequests : public QObject
{
    Q_OBJECT

public:
    explicit QueryRequests(FingerWindow &mainWindow, QObject *parent = nullptr);

    static constexpr qsizetype MostWaiting = 32;

    void run(const FingerRequest &request);
    // Brings the window to the front: restored if minimized, raised and activated.
    void present();

    // A query handed on by another start: the text as its command line gave it, or empty when
    // it only asks for the window. Returns why it is refused, empty when it is taken: a text that
    // is no query, or a query when MostWaiting wait already; either way the window comes forward.
    QString takeHandedQuery(const QString &query);

    qsizetype waitingCount() const { return qsizetype(waiting.size()); }

private:
    void runNext();

    FingerWindow &window;
    std::deque<FingerRequest> waiting;
};
