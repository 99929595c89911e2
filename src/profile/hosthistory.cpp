/*
 * Keeps a capped list of hosts, newest first, and carries it to and from a row of stored slots in
 * which an empty text marks a free one.
 */
#include "hosthistory.h"

HostHistory::Update HostHistory::update(const QString &host)
{
    if (host.isEmpty() || hosts.contains(host, Qt::CaseSensitive))
        return Update::Unchanged;
    hosts.prepend(host);
    if (hosts.size() <= MaxEntries)
        return Update::Inserted;
    hosts.removeLast();
    return Update::InsertedDroppedLast;
}

void HostHistory::restore(const QStringList &hostSlots)
{
    hosts.clear();
    for (const QString &slot : hostSlots) {
        if (!slot.isEmpty() && hosts.size() < MaxEntries)
            hosts.append(slot);
    }
}

bool HostHistory::remove(qsizetype index, QStringList &hostSlots)
{
    if (index < 0 || index >= hosts.size())
        return false;
    const QString host = hosts.takeAt(index);
    // Taken before removeAll shortens the slots, so that padding restores the old length: 20 slots
    // with the host in two of them shrink to 18, then get two empty ones at the end.
    const qsizetype slotCount = qMax(hostSlots.size(), qsizetype(MaxEntries));
    hostSlots.removeAll(host);
    while (hostSlots.size() < slotCount)
        hostSlots.append(QString());
    return true;
}

void HostHistory::copyInto(QStringList &hostSlots) const
{
    while (hostSlots.size() < MaxEntries)
        hostSlots.append(QString());
    for (qsizetype k = 0; k < hosts.size(); ++k)
        hostSlots[k] = hosts.at(k);
}
