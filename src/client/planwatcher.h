#pragma once

#include "arrivedtext.h"
#include "hostandport.h"
#include "watchschedule.h"

#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>

class ClientSocket;
class FingerQuery;

// Fetches the watched queries as their schedule says, on a connection of its own, and tells
// when an answer changed. The first answer of a watch is only kept; each later one is compared
// with the one kept before it, as bytes, and a changed one is handed on as the block the pane
// shows (changedBlock) and kept in its place. Nothing of a fetch shows in the window's status
// line or busy state: while the user's query runs, a fetch gives way and waits its turn.
class PlanWatcher : public QObject
{
    Q_OBJECT

public:
    // The time in milliseconds since the epoch; tests hand in a clock of their own.
    using Clock = std::function<qint64()>;
    // The most characters of a watched answer, counted as any answer's: fifty watches keep
    // fifty answers, and a plan is seldom a page.
    static constexpr qint64 AnswerLimit = 1024 * 1024;

    // Waiting: asked to check now, it waits for its host's minute or the user's query.
    enum class State { NotChecked, Waiting, Checking, Kept, Unchanged, Changed, Failed };
    struct Status
    {
        State state = State::NotChecked;
        qint64 at = 0;  // when the last fetch ended
        QString reason; // why it failed
    };

    PlanWatcher(Clock clock, quint16 port, std::chrono::milliseconds connectTimeout,
                std::chrono::milliseconds idleTimeout, QObject *parent = nullptr);

    // A query to watch; firstAnswer, the bytes of a whole answer the user has just seen, is
    // kept as its first.
    WatchSchedule::Added add(const WatchedQuery &query, const QByteArray *firstAnswer = nullptr);
    void remove(int id);
    void checkNow(int id);
    void setUserQueryRunning(bool userRuns);
    // Whether the block of a changed answer shows the colours its lines ask for, as an answer
    // shows them; a block follows this as it is when the block is made.
    void setShowColours(bool show) { showColours = show; }

    const QList<WatchSchedule::Entry> &entries() const { return schedule.entries(); }
    QList<WatchedQuery> queries() const;
    int intervalOf(const WatchedQuery &watched) const { return schedule.intervalOf(watched); }
    Status status(int id) const { return statuses.value(id); }

    // Starts the fetch that is due, if any, and sets the timer for the next.
    void poll();

signals:
    // The answer of a watch changed: the block for the pane.
    void changed(const QString &name, const ArrivedText &block, qint64 at);
    // A watched answer reached the bound and was compared as far as it goes; said once a watch.
    void answerCut(const QString &name, qint64 bytes);
    // A watch came or went, or its status changed.
    void watchesChanged();

private:
    void fetch(const WatchSchedule::Entry &watch);
    void connectFor(const WatchedQuery &query);
    HostAndPort targetOf(const WatchedQuery &query) const;
    void fetchEnded();
    void compare(int id, const QString &name, qint64 now);
    void abandonFetch();
    void armTimer();

    Clock clock;
    quint16 port;
    WatchSchedule schedule;
    ClientSocket *socket = nullptr;
    FingerQuery *query = nullptr;
    QTimer timer;
    QString failure; // the reason line of a failed fetch
    bool abandoning = false;
    Status statusBeforeFetch;
    QHash<int, QByteArray> kept; // the last answer of each watch
    QHash<int, Status> statuses;
    QHash<int, bool> cutSaid;
    bool showColours = false;
};
