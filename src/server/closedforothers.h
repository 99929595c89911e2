#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// Connections the server closed so that callers from other addresses could be served, counted
// by address over one episode: it starts with the first such close and ends once none has
// come for a while. The log then gets one line per address, not one per connection.
class ClosedForOthers
{
public:
    void count(const QString &address);
    bool isEmpty() const { return counts.isEmpty(); }
    // The episode's lines, the address with the most closes first, and a new episode begins.
    QStringList takeLines();

private:
    QHash<QString, qint64> counts;
    QStringList order; // addresses in the order of their first close, for equal counts
};

// "[Closed 950 connections from 127.0.0.2 to serve others]"
QString closedForOthersLine(const QString &address, qint64 connections);
