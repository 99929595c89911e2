#pragma once

#include "watchedquery.h"

#include <QList>

class SettingsStore;

// The watched queries in the settings file's section "Watch", an array as QSettings writes
// one (beginWriteArray): "size", then "1/Host", "1/User", "1/Long", "1/Interval" and so on.
// A file edited by hand gives at most the most watches there may be, each interval within
// its bounds; an entry without a host is left out.
QList<WatchedQuery> readWatchList(const SettingsStore &store);
// Takes the list for the next flush of the store; an unchanged list writes nothing.
void writeWatchList(SettingsStore &store, const QList<WatchedQuery> &watches);
