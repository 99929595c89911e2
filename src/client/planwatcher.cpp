/*
 * Runs the watches through one shared query: poll asks the schedule for a due watch and starts its
 * fetch, and when the query finishes, fetchEnded reports the outcome to the schedule, records a
 * status and lets compare set the received bytes against those kept. A zero-delay timer then calls
 * poll again, which closes the loop. The schedule's running id is what ties the answer in hand to
 * its watch, so it is read before the schedule is told that the fetch ended. Adding or removing a
 * watch, asking for a check and a change in the user's query also lead to poll, which rearms the
 * timer.
 */
#include "planwatcher.h"

#include "changedblock.h"
#include "fingerquery.h"
#include "linecomparison.h"

#include "platform/clientsocket.h"

#include <QDateTime>

namespace {

FingerQuery::Kind kindOf(const WatchedQuery &watched)
{
    return watched.longForm ? FingerQuery::Kind::Long : FingerQuery::Kind::Short;
}

} // namespace

PlanWatcher::PlanWatcher(Clock now, quint16 fingerPort, std::chrono::milliseconds connectTimeout,
                         std::chrono::milliseconds idleTimeout, QObject *parent)
    : QObject(parent), clock(std::move(now)), port(fingerPort)
{
    socket = new ClientSocket(this);
    socket->setTimeouts(connectTimeout, idleTimeout);
    query = new FingerQuery(socket, this);
    query->setAnswerLimit(AnswerLimit);
    query->setKeptBytesLimit(-1); // the answer's bound is the bound
    connect(query, &FingerQuery::failed, this,
            [this](const QString &reasonLine) { failure = reasonLine; });
    connect(query, &FingerQuery::finished, this, &PlanWatcher::fetchEnded);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &PlanWatcher::poll);
}

WatchSchedule::Added PlanWatcher::add(const WatchedQuery &watched, const QByteArray *firstAnswer)
{
    const WatchSchedule::Added added = schedule.add(watched, clock(), firstAnswer != nullptr);
    if (added == WatchSchedule::Added::Added && firstAnswer) {
        // The schedule appends new entries, so the watch just added is the last one; a mere change
        // of interval leaves the kept answer alone.
        const int id = schedule.entries().constLast().id;
        kept.insert(id, *firstAnswer);
        statuses.insert(id, {State::Kept, clock(), {}});
    }
    if (added != WatchSchedule::Added::Full) {
        emit watchesChanged();
        poll();
    }
    return added;
}

void PlanWatcher::remove(int id)
{
    // This comes before schedule.remove, which resets the running id: asked afterwards, the query
    // would run on for a watch that is gone.
    if (schedule.running() == id)
        abandonFetch();
    schedule.remove(id);
    kept.remove(id);
    statuses.remove(id);
    cutSaid.remove(id);
    emit watchesChanged();
    poll();
}

void PlanWatcher::checkNow(int id)
{
    schedule.checkNow(id, clock());
    poll();
    // If poll could start the watch, it is already Checking; otherwise only the state changes, and
    // the time and reason of the last fetch stay.
    if (schedule.entry(id) && schedule.running() != id) {
        statuses[id].state = State::Waiting;
        emit watchesChanged();
    }
}

void PlanWatcher::setUserQueryRunning(bool userRuns)
{
    if (userRuns && schedule.running() >= 0) {
        const int id = schedule.running();
        abandonFetch();
        // The abandoned fetch leaves no trace in the status, and the watch keeps its due time.
        statuses.insert(id, statusBeforeFetch);
        emit watchesChanged();
    }
    schedule.setUserQueryRunning(userRuns);
    poll();
}

QList<WatchedQuery> PlanWatcher::queries() const
{
    QList<WatchedQuery> list;
    for (const WatchSchedule::Entry &watch : schedule.entries())
        list.append(watch.query);
    return list;
}

void PlanWatcher::poll()
{
    const int id = schedule.start(clock());
    if (id >= 0)
        fetch(*schedule.entry(id));
    armTimer();
}

void PlanWatcher::armTimer()
{
    const qint64 next = schedule.nextStart();
    if (next < 0) {
        timer.stop();
        return;
    }
    // At least once a minute, so that a clock set anew (or a machine waking up) is noticed.
    timer.start(int(qBound<qint64>(0, next - clock(), WatchSchedule::Minute)));
}

void PlanWatcher::fetch(const WatchSchedule::Entry &watch)
{
    // Otherwise a failure without a reason line would show the one of an earlier fetch.
    failure.clear();
    statusBeforeFetch = statuses.value(watch.id);
    statuses.insert(watch.id, {State::Checking, statusBeforeFetch.at, {}});
    emit watchesChanged();
    connectFor(watch.query);
}

// Every connect of a watch goes through here.
void PlanWatcher::connectFor(const WatchedQuery &watched)
{
    query->start(kindOf(watched), watched.host,
                 FingerQuery::queryText(kindOf(watched), watched.user), targetOf(watched));
}

HostAndPort PlanWatcher::targetOf(const WatchedQuery &watched) const
{
    return FingerQuery::target(kindOf(watched), watched.host, port);
}

void PlanWatcher::abandonFetch()
{
    // Should cancel end the query with its finished signal, fetchEnded returns at once, so no
    // failure is counted against the host.
    abandoning = true;
    query->cancel();
    abandoning = false;
    schedule.giveWay();
}

void PlanWatcher::fetchEnded()
{
    if (abandoning)
        return;
    const int id = schedule.running();
    const qint64 now = clock();
    const WatchSchedule::Entry *watch = schedule.entry(id);
    const QString name = watch ? watch->query.name() : QString();
    // A cut answer is compared as far as it goes: the bound cuts it at the same place each
    // time, so only a change before the cut shows.
    const FingerQuery::Ending ending = query->ending();
    const bool fetched = ending != FingerQuery::Ending::Failed;
    schedule.finish(fetched ? WatchSchedule::Outcome::Fetched : WatchSchedule::Outcome::Failed,
                    now);
    if (watch) {
        if (fetched) {
            // The mark lasts until the watch is removed, so later cut answers are compared without
            // a word.
            if (ending == FingerQuery::Ending::Cut && !cutSaid.value(id)) {
                cutSaid.insert(id, true);
                emit answerCut(name, query->keptBytes().size());
            }
            compare(id, name, now);
        } else {
            // A host whose port is unclear was never connected to, and has no reason line.
            statuses.insert(id, {State::Failed, now,
                                 failure.isEmpty() ? targetOf(watch->query).error : failure});
        }
        emit watchesChanged();
    }
    // The next fetch starts from the event loop, not from inside the socket's signal.
    QTimer::singleShot(0, this, &PlanWatcher::poll);
}

// Answers are kept as their bytes alone; their lines are only found when one has changed.
void PlanWatcher::compare(int id, const QString &name, qint64 now)
{
    const QByteArray &received = query->keptBytes();
    const auto before = kept.constFind(id);
    if (before == kept.cend()) {
        kept.insert(id, received);
        statuses.insert(id, {State::Kept, now, {}});
        return;
    }
    if (*before == received) {
        statuses.insert(id, {State::Unchanged, now, {}});
        return;
    }
    // Made before the insert below, which replaces the bytes that before points to.
    const ArrivedText block =
        changedBlock(name, QDateTime::fromMSecsSinceEpoch(now), AnswerLines(*before),
                     AnswerLines(received), showColours);
    kept.insert(id, received);
    statuses.insert(id, {State::Changed, now, {}});
    // Sent last, so that a receiver finds the new status in place.
    emit changed(name, block, now);
}
