/*
 * Hands out numbered server slots by moving each one between absent, free and in use. The caller
 * asks choose() for a slot and then marks it with take(); afterwards setFree() keeps it for the
 * next caller, or release() makes its number absent again.
 */
#include "slotpool.h"

#include <algorithm>

SlotPool::SlotPool(int capacity)
{
    // Reserving first keeps the slots from moving while they are added. A negative capacity gives
    // an empty pool.
    records.reserve(size_t(std::max(0, capacity)));
    for (int number = 1; number <= capacity; ++number)
        records.emplace_back(number);
}

int SlotPool::capacity() const
{
    return int(records.size());
}

int SlotPool::count() const
{
    return int(std::count_if(records.cbegin(), records.cend(), [](const ServerSlot &slot) {
        return slot.state() != ServerSlot::State::Absent;
    }));
}

int SlotPool::inUseCount() const
{
    return int(std::count_if(records.cbegin(), records.cend(), [](const ServerSlot &slot) {
        return slot.state() == ServerSlot::State::InUse;
    }));
}

ServerSlot *SlotPool::choose()
{
    ServerSlot *firstAbsent = nullptr;
    for (ServerSlot &slot : records) {
        if (slot.state() == ServerSlot::State::Free)
            return &slot;
        if (slot.state() == ServerSlot::State::Absent && !firstAbsent)
            firstAbsent = &slot;
    }
    return firstAbsent;
}

void SlotPool::take(ServerSlot &slot)
{
    slot.current = ServerSlot::State::InUse;
}

void SlotPool::setFree(ServerSlot &slot)
{
    // A slot that is already absent stays absent.
    if (slot.current == ServerSlot::State::InUse)
        slot.current = ServerSlot::State::Free;
}

void SlotPool::release(ServerSlot &slot)
{
    slot.current = ServerSlot::State::Absent;
}
