#pragma once

#include <QStringList>

// The hosts the user has fingered, newest first, at most 20; kept as plain data so that the
// host box only mirrors it. Entries compare as exact texts: case and spaces count.
class HostHistory
{
public:
    static constexpr int MaxEntries = 20;

    enum class Update {
        Unchanged,          // empty host, or already in the list (it keeps its place)
        Inserted,           // now entry 0
        InsertedDroppedLast // now entry 0, and the former entry 19 is gone
    };

    Update update(const QString &host);
    // Replaces the list with the non-empty slots in slot order; empty slots leave no gap.
    void restore(const QStringList &hostSlots);
    // Entry k goes to slot k; slots beyond the list keep what they hold. An empty list copies
    // nothing. The slots are padded to 20 when fewer are given.
    void copyInto(QStringList &hostSlots) const;
    // Takes entry `index` out of the list, and its text out of every slot that holds it, the
    // later slots moving up and the last ones left empty: copyInto keeps the slots beyond the
    // list as they are, and would bring the entry back at the next start. The other entries
    // keep their order. False, changing nothing, for an index outside the list.
    bool remove(qsizetype index, QStringList &hostSlots);

    const QStringList &entries() const { return hosts; }

private:
    QStringList hosts;
};
