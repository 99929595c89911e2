#include "closedforothers.h"

#include <algorithm>

using namespace Qt::StringLiterals;

void ClosedForOthers::count(const QString &address)
{
    auto counted = counts.find(address);
    if (counted == counts.end()) {
        counts.insert(address, 1);
        order.append(address);
    } else {
        ++*counted;
    }
}

QStringList ClosedForOthers::takeLines()
{
    std::stable_sort(order.begin(), order.end(), [this](const QString &a, const QString &b) {
        return counts.value(a) > counts.value(b);
    });
    QStringList lines;
    for (const QString &address : std::as_const(order))
        lines.append(closedForOthersLine(address, counts.value(address)));
    counts.clear();
    order.clear();
    return lines;
}

QString closedForOthersLine(const QString &address, qint64 connections)
{
    return u"[Closed %1 %2 from %3 to serve others]"_s.arg(connections)
        .arg(connections == 1 ? u"connection"_s : u"connections"_s, address);
}
