/*
 * Turns the list of watches into numbered text entries of one settings section and back. Reading
 * repairs what it can, so its result may be shorter than the stored size or differ from the stored
 * text. Writing reads first and replaces the whole section only when the lists differ, in order as
 * well as content.
 */
#include "watchstore.h"

#include "watchschedule.h"

#include "platform/settingsstore.h"

namespace {

const QString Section = QStringLiteral("Watch");
const QString SizeKey = QStringLiteral("size");

// Entries count from 1 in the file: index 0 with "Host" gives "1/Host".
QString entryKey(int index, const char *name)
{
    return QString::number(index + 1) + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

QList<WatchedQuery> readWatchList(const SettingsStore &store)
{
    QList<WatchedQuery> watches;
    bool ok = false;
    const int size = store.read(Section, SizeKey).toInt(&ok);
    if (!ok)
        return watches;
    // A negative size reads nothing. Skipped entries still count towards the limit, so later ones
    // do not take their place.
    for (int i = 0; i < qMin(size, WatchSchedule::MostWatches); ++i) {
        WatchedQuery watch;
        watch.host = store.read(Section, entryKey(i, "Host"));
        if (watch.host.isEmpty())
            continue;
        watch.user = store.read(Section, entryKey(i, "User"));
        watch.longForm = store.read(Section, entryKey(i, "Long")) == QLatin1String("true");
        const int minutes = store.read(Section, entryKey(i, "Interval")).toInt(&ok);
        // 0 becomes 1, 5000 becomes 1440, and a missing or unreadable number 60.
        watch.intervalMinutes =
            ok ? qBound(WatchedQuery::ShortestInterval, minutes, WatchedQuery::LongestInterval)
               : WatchedQuery::DefaultInterval;
        watches.append(watch);
    }
    return watches;
}

void writeWatchList(SettingsStore &store, const QList<WatchedQuery> &watches)
{
    if (readWatchList(store) == watches)
        return;
    // Entries past the new end would stay behind the new size: the section is written anew.
    store.removeSection(Section);
    store.write(Section, SizeKey, QString::number(watches.size()));
    for (int i = 0; i < watches.size(); ++i) {
        const WatchedQuery &watch = watches.at(i);
        store.write(Section, entryKey(i, "Host"), watch.host);
        store.write(Section, entryKey(i, "User"), watch.user);
        store.write(Section, entryKey(i, "Long"),
                    watch.longForm ? QStringLiteral("true") : QStringLiteral("false"));
        store.write(Section, entryKey(i, "Interval"), QString::number(watch.intervalMinutes));
    }
}
