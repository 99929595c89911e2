#pragma once

#include <QString>

// A query the user watches: the host as typed, the user as typed (a long finger adds its
// switch when it sends), and how often it is fetched.
struct WatchedQuery
{
    static constexpr int ShortestInterval = 1;   // minutes
    static constexpr int LongestInterval = 1440; // a day
    static constexpr int DefaultInterval = 60;

    QString host;
    QString user;
    bool longForm = false;
    int intervalMinutes = DefaultInterval;

    // How the pane and the desktop name it: user@host, as finger writes it.
    QString name() const { return user + QLatin1Char('@') + host; }
    // The same query, whatever its interval.
    bool asks(const WatchedQuery &other) const
    {
        return host == other.host && user == other.user && longForm == other.longForm;
    }
    friend bool operator==(const WatchedQuery &a, const WatchedQuery &b)
    {
        return a.asks(b) && a.intervalMinutes == b.intervalMinutes;
    }
};
