#pragma once

#include "fingerrequest.h"

#include <QObject>

#include <deque>

class FingerWindow;

// Runs the finger queries that reach the window from outside it: the command line, and the
// queries a second start of the program hands on. Each one fills the host and username boxes
// and runs as the buttons would; one that arrives while the window is busy waits for the
// running query to end, so none is lost and none cuts another short.
class QueryRequests : public QObject
{
    Q_OBJECT

public:
    explicit QueryRequests(FingerWindow &mainWindow, QObject *parent = nullptr);

    void run(const FingerRequest &request);
    // Brings the window to the front: restored if minimized, raised and activated.
    void present();

    // A query handed on by another start: the text as its command line gave it, or empty when
    // it only asks for the window. A text that is no query is ignored.
    void takeHandedQuery(const QString &query);

    qsizetype waitingCount() const { return qsizetype(waiting.size()); }

private:
    void runNext();

    FingerWindow &window;
    std::deque<FingerRequest> waiting;
};
