/*
 * Picks which watch may be fetched and when, from two layers of state: each watch's due time and,
 * per host, the last start and any back-off. A fetch begins with start, which claims the single
 * running slot, and frees it through finish, giveWay or remove; until then start and nextStart
 * both give -1. Nothing here reads a clock, so the choice depends only on the times passed in.
 */
#include "watchschedule.h"

#include "platform/trimblanks.h"

WatchSchedule::Added WatchSchedule::add(const WatchedQuery &query, qint64 now, bool firstAnswerKept)
{
    for (Entry &watch : watches) {
        if (watch.query.asks(query)) {
            watch.query.intervalMinutes = query.intervalMinutes;
            // With 50 minutes to go, a new interval of 10 brings the fetch forward to 10, while
            // one of 120 leaves it at 50.
            watch.due = qMin(watch.due, now + query.intervalMinutes * Minute);
            return Added::IntervalChanged;
        }
    }
    if (watches.size() >= MostWatches)
        return Added::Full;
    watches.append({nextId++, query, firstAnswerKept ? now + query.intervalMinutes * Minute : now});
    return Added::Added;
}

void WatchSchedule::remove(int id)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    if (runningId == id)
        runningId = -1;
    // The host's state stays, so adding the query again does not shorten its gap or back-off.
    watches.removeAt(index);
}

void WatchSchedule::checkNow(int id, qint64 now)
{
    const int index = indexOf(id);
    if (index >= 0 && runningId != id)
        watches[index].due = qMin(watches[index].due, now);
}

qint64 WatchSchedule::earliestStart(const Entry &entry) const
{
    qint64 earliest = entry.due;
    const auto host = hosts.constFind(hostKey(entry.query.host));
    if (host != hosts.cend()) {
        if (host->started)
            earliest = qMax(earliest, host->lastStart + HostGap);
        earliest = qMax(earliest, host->blockedUntil);
    }
    return earliest;
}

int WatchSchedule::start(qint64 now)
{
    if (userQuery || runningId >= 0)
        return -1;
    const Entry *chosen = nullptr;
    for (const Entry &watch : std::as_const(watches)) {
        // The comparison is strict, so of two watches due at the same time the one added first
        // runs.
        if (earliestStart(watch) <= now && (!chosen || watch.due < chosen->due))
            chosen = &watch;
    }
    if (!chosen)
        return -1;
    HostState &host = hosts[hostKey(chosen->query.host)];
    host.lastStart = now;
    host.started = true;
    runningId = chosen->id;
    return runningId;
}

void WatchSchedule::finish(Outcome outcome, qint64 now)
{
    const int index = indexOf(runningId);
    runningId = -1;
    if (index < 0)
        return; // stopped while it ran
    Entry &watch = watches[index];
    watch.due = now + watch.query.intervalMinutes * Minute;
    HostState &host = hosts[hostKey(watch.query.host)];
    if (outcome == Outcome::Fetched) {
        host.failures = 0;
        host.blockedUntil = 0;
        return;
    }
    host.failures = qMin(host.failures + 1, 30);
    qint64 backOff = FirstBackOff;
    // The third failure in a row doubles twice, from 2 to 4 to 8 minutes; the sixth reaches 64.
    for (int failure = 1; failure < host.failures && backOff < LongestBackOff; ++failure)
        backOff *= 2;
    host.blockedUntil = now + qMin(backOff, LongestBackOff);
}

void WatchSchedule::giveWay()
{
    // The due time stays, but so does the host's last start: the next try waits until a minute
    // after it.
    runningId = -1;
}

qint64 WatchSchedule::nextStart() const
{
    if (userQuery || runningId >= 0)
        return -1;
    qint64 next = -1;
    for (const Entry &watch : watches) {
        const qint64 earliest = earliestStart(watch);
        if (next < 0 || earliest < next)
            next = earliest;
    }
    return next;
}

const WatchSchedule::Entry *WatchSchedule::entry(int id) const
{
    const int index = indexOf(id);
    return index < 0 ? nullptr : &watches.at(index);
}

int WatchSchedule::intervalOf(const WatchedQuery &query) const
{
    for (const Entry &watch : watches) {
        if (watch.query.asks(query))
            return watch.query.intervalMinutes;
    }
    return WatchedQuery::DefaultInterval;
}

int WatchSchedule::indexOf(int id) const
{
    for (int i = 0; i < watches.size(); ++i) {
        if (watches.at(i).id == id)
            return i;
    }
    return -1;
}

QString WatchSchedule::hostKey(const QString &host)
{
    return trimBlanks(host).toCaseFolded();
}
