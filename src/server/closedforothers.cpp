/*
 * Counts the connections closed for others by address and turns the counts into log lines. The
 * first 64 addresses each get a counter and a place in the order list; closes from later ones go
 * into one sum. Taking the lines empties all four fields, so the next count begins a new episode.
 */
#include "closedforothers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void ClosedForOthers::count(const QString &address)
{
    auto counted = counts.find(address);
    if (counted != counts.end()) {
        ++*counted;
    } else if (counts.size() < MostNamed) {
        counts.insert(address, 1);
        order.append(address);
    } else {
        // The sum grows with each such close, but the set holds an address once: three closes from
        // a 65th address add 3 connections and 1 address.
        ++otherCloses;
        if (!isFull())
            others.insert(address);
    }
}

QStringList ClosedForOthers::takeLines()
{
    // Stable, so equal counts keep the order of first close: A 2, B 5, C 2 gives B, A, C.
    std::stable_sort(order.begin(), order.end(), [this](const QString &a, const QString &b) {
        return counts.value(a) > counts.value(b);
    });
    QStringList lines;
    for (const QString &address : std::as_const(order))
        lines.append(closedForOthersLine(address, counts.value(address)));
    if (otherCloses > 0)
        lines.append(closedForOthersSumLine(otherCloses, others.size()));
    // An empty table is also how the server knows that the next close must start the deadline
    // timer.
    counts.clear();
    order.clear();
    others.clear();
    otherCloses = 0;
    return lines;
}

QString closedForOthersLine(const QString &address, qint64 connections)
{
    // The last two values go in with one call, so a percent sign in the address is not taken for a
    // place marker.
    return u"[Closed %1 %2 from %3 to serve others]"_s.arg(connections)
        .arg(connections == 1 ? u"connection"_s : u"connections"_s, address);
}

QString closedForOthersSumLine(qint64 connections, qint64 addresses)
{
    return u"[Closed %1 %2 from %3 other %4 to serve others]"_s.arg(connections)
        .arg(connections == 1 ? u"connection"_s : u"connections"_s)
        .arg(addresses)
        .arg(addresses == 1 ? u"address"_s : u"addresses"_s);
}
