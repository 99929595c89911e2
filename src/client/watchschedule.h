#pragma once

#include "watchedquery.h"

#include <QHash>
#include <QList>
#include <QString>

// When each watched query is fetched, apart from any socket or timer: every call names the
// time (milliseconds since the epoch), so that tests move a clock of their own.
//
// One fetch runs at a time, and none while the user's own query runs: the user always wins.
// A host is fetched at most once a minute, whichever watches ask it, and a host whose fetch
// failed waits longer after each failure (2, 4, 8 ... up to 64 minutes) until one succeeds.
// A watch that is due waits for all of that and then runs, earliest due first.
class WatchSchedule
{
public:
    static constexpr int MostWatches = 50;
    static constexpr qint64 Minute = 60 * 1000;
    static constexpr qint64 HostGap = Minute;
    static constexpr qint64 FirstBackOff = 2 * Minute;
    static constexpr qint64 LongestBackOff = 64 * Minute;

    enum class Outcome { Fetched, Failed };
    enum class Added { Added, IntervalChanged, Full };

    struct Entry
    {
        int id = 0; // stays with the watch while others come and go
        WatchedQuery query;
        qint64 due = 0;
    };

    // A new watch is due at once, or after its interval when its first answer is already
    // kept; a query watched already takes the new interval.
    Added add(const WatchedQuery &query, qint64 now, bool firstAnswerKept);
    void remove(int id);
    void checkNow(int id, qint64 now);

    // The watch to fetch now, whose fetch is then running; -1 when none may start.
    int start(qint64 now);
    // The running fetch ended.
    void finish(Outcome outcome, qint64 now);
    // The running fetch gave way to the user's query: it is due again as it was.
    void giveWay();
    int running() const { return runningId; }

    void setUserQueryRunning(bool userRuns) { userQuery = userRuns; }

    // When a watch may start next; -1 while none waits or a fetch or the user's query runs.
    qint64 nextStart() const;

    const QList<Entry> &entries() const { return watches; }
    const Entry *entry(int id) const;
    // The interval the query is watched at; the default for a query not watched.
    int intervalOf(const WatchedQuery &query) const;

    // The text a host is known by here: a short finger connects to it without its blanks, and
    // names are the same in any case.
    static QString hostKey(const QString &host);

private:
    struct HostState
    {
        qint64 lastStart = 0;
        bool started = false;
        int failures = 0;
        qint64 blockedUntil = 0;
    };

    qint64 earliestStart(const Entry &entry) const;
    int indexOf(int id) const;

    QList<Entry> watches;
    QHash<QString, HostState> hosts;
    int nextId = 1;
    int runningId = -1;
    bool userQuery = false;
};
