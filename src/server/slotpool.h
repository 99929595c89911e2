#pragma once

#include <QList>

// The numbers of the server's connection slots, 1 to the capacity. A slot is absent, free (it
// exists but holds no caller) or in use. Releases may come in any order: the pool never
// renumbers, it skips absent numbers and creates a slot only under a number not in use.
class SlotPool
{
public:
    enum class State { Absent, Free, InUse };

    explicit SlotPool(int capacity = 50);

    int capacity() const;
    // Slots that exist, free or in use.
    int count() const;
    int inUseCount() const;
    State state(int slot) const;

    // The slot for the next caller: the lowest free one; when none is free, the lowest absent
    // number while fewer than capacity slots exist; 0 when the pool is full.
    int choose() const;
    // Marks a slot in use, creating it when it was absent.
    void take(int slot);
    // The slot's caller is gone; the slot stays as a free one.
    void setFree(int slot);
    // Removes the slot from the pool.
    void release(int slot);

private:
    QList<State> states; // index 0 is slot 1
    int existing = 0;
    int inUse = 0;
};
