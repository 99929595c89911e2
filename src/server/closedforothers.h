#pragma once

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// Connections the server closed so that callers from other addresses could be served, counted
// by address over one episode: it starts with the first such close and ends once none has
// come for a while, or a minute after it began. The log then gets one line per address, not
// one per connection, and an attacker with many addresses gets no more than a screenful: the
// first addresses of the episode are named, the closes of all later ones are summed.
class ClosedForOthers
{
public:
    // Addresses that get a line of their own in one episode.
    static constexpr int MostNamed = 64;
    // Later addresses told apart in one episode, for the sum's count of them.
    static constexpr int MostOthers = 4096;

    void count(const QString &address);
    bool isEmpty() const { return counts.isEmpty(); }
    // So many later addresses have come that a further one could not be told apart from
    // those: the episode should end now. Until it does, new addresses are not remembered.
    bool isFull() const { return others.size() >= MostOthers; }
    // The episode's lines, the address with the most closes first, then the sum of the later
    // addresses, and a new episode begins.
    QStringList takeLines();

private:
    QHash<QString, qint64> counts; // the named addresses
    QStringList order; // named addresses in the order of their first close, for equal counts
    QSet<QString> others;
    qint64 otherCloses = 0;
};

// "[Closed 950 connections from 127.0.0.2 to serve others]"
QString closedForOthersLine(const QString &address, qint64 connections);
// "[Closed 3000 connections from 1200 other addresses to serve others]"
QString closedForOthersSumLine(qint64 connections, qint64 addresses);
