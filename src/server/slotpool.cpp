#include "slotpool.h"

SlotPool::SlotPool(int capacity) : states(capacity, State::Absent) {}

int SlotPool::capacity() const
{
    return int(states.size());
}

int SlotPool::count() const
{
    return existing;
}

int SlotPool::inUseCount() const
{
    return inUse;
}

SlotPool::State SlotPool::state(int slot) const
{
    if (slot < 1 || slot > capacity())
        return State::Absent;
    return states.at(slot - 1);
}

int SlotPool::choose() const
{
    int firstAbsent = 0;
    for (int slot = 1; slot <= capacity(); ++slot) {
        const State current = states.at(slot - 1);
        if (current == State::Free)
            return slot;
        if (current == State::Absent && firstAbsent == 0)
            firstAbsent = slot;
    }
    return firstAbsent;
}

void SlotPool::take(int slot)
{
    switch (state(slot)) {
    case State::Absent:
        if (slot < 1 || slot > capacity())
            return;
        ++existing;
        break;
    case State::Free:
        break;
    case State::InUse:
        return;
    }
    ++inUse;
    states[slot - 1] = State::InUse;
}

void SlotPool::setFree(int slot)
{
    if (state(slot) != State::InUse)
        return;
    --inUse;
    states[slot - 1] = State::Free;
}

void SlotPool::release(int slot)
{
    const State current = state(slot);
    if (current == State::Absent)
        return;
    if (current == State::InUse)
        --inUse;
    --existing;
    states[slot - 1] = State::Absent;
}
