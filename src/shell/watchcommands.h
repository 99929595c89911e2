#pragma once

#include <QObject>
#include <QPointer>

class ArrivedText;
class NotificationThrottle;
class OutputPane;
class PlanWatcher;
class QuerySession;
class QWidget;
class StatusLine;
class WatchedDialog;
struct ShellServices;

// File > Watch... and File > Watched...: the queries the user watches, fetched on a connection
// of their own and waiting while the user's query runs, and how a changed answer is told: as a
// block in the pane, on the status line and on the desktop. Watch... takes the query the pane
// shows once it has ended with an answer, that answer as the watch's first when it is whole.
class WatchCommands : public QObject
{
    Q_OBJECT

public:
    // `window` holds the boxes and the list; `status` is its status line.
    WatchCommands(const ShellServices &services, QuerySession &session, OutputPane &pane,
                  StatusLine &status, NotificationThrottle &notifications, QWidget &window);

    PlanWatcher &watcher() const { return *planWatcher; }
    // Whether Watch... is offered: on the answer of the query the pane shows, once it has ended
    // with one.
    bool canWatchShownQuery() const;
    // Asks every how many minutes, without holding up the window.
    void watchShownQuery();
    void openWatchedList();

private:
    void showChangedAnswer(const QString &name, const ArrivedText &block, qint64 at);

    const ShellServices &services;
    QuerySession &session;
    OutputPane &pane;
    StatusLine &status;
    NotificationThrottle &notifications;
    QWidget &window;
    PlanWatcher *planWatcher = nullptr;
    QPointer<WatchedDialog> watchedDialog;
};
