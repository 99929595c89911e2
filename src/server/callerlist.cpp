/*
 * Keeps the latest callers as rows and counts callers and dropped rows separately. A row enters
 * through add with its request cut to one line, and setEnding finds it later by id.
 */
#include "callerlist.h"

#include "client/visibletext.h"

#include <algorithm>

void CallerList::dropOldest(int count)
{
    const int dropped = std::clamp(count, 0, rowCount());
    rows.remove(0, dropped);
    goneCount += dropped;
}

void CallerList::add(const CallerEntry &caller)
{
    if (isFull())
        dropOldest(rowCount() - MostRows + 1);
    ++callerCount;
    // Once a new address finds the set full, moreAddresses is set and later addresses are not
    // looked up, so the set stays within MostAddresses.
    if (!moreAddresses && !addressesSeen.contains(caller.address)) {
        if (addressesSeen.size() < MostAddresses)
            addressesSeen.insert(caller.address);
        else
            moreAddresses = true;
    }
    Row row;
    row.id = caller.id;
    row.at = caller.at;
    row.name = caller.name;
    row.ending = caller.ending;
    const QString request = shownRequest(caller.request);
    row.requestLength = request.size();
    if (request.size() <= RequestShown) {
        row.request = request;
    } else {
        // A character beyond the basic plane is not cut in two.
        const bool splitsPair = request.at(RequestShown - 1).isHighSurrogate();
        row.request = request.left(splitsPair ? RequestShown - 1 : RequestShown);
    }
    rows.append(row);
}

int CallerList::setEnding(quint64 id, CallerEnding ending)
{
    // Endings come soon after their rows: look from the newest back.
    for (int index = rowCount() - 1; index >= 0; --index) {
        if (rows.at(index).id == id) {
            rows[index].ending = ending;
            return index;
        }
    }
    // The row may already have been dropped to make room.
    return -1;
}

QString shownRequest(const QByteArray &arrival)
{
    // The earlier of CR and LF ends the text: "ab\r\ncd" gives "ab"; with neither, the whole
    // arrival is used.
    qsizetype end = arrival.size();
    for (const char lineEnd : {'\r', '\n'}) {
        const qsizetype at = arrival.indexOf(lineEnd);
        if (at >= 0)
            end = std::min(end, at);
    }
    return visibleLine(QString::fromUtf8(arrival.left(end)));
}
