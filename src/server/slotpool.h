#pragma once

#include "platform/addressgroup.h"
#include "platform/slotsocket.h"

#include <memory>
#include <optional>
#include <vector>

// One connection slot of the finger server: the socket that serves its callers, where the slot
// stands, and whether it leaves the pool once its connection has closed.
class ServerSlot
{
public:
    enum class State { Absent, Free, InUse };

    explicit ServerSlot(int slotNumber) : numberInPool(slotNumber) {}

    // 1 to the pool's capacity.
    int number() const { return numberInPool; }
    State state() const { return current; }

    // Made for the slot's first caller and kept while the slot is absent, for the next slot
    // under its number.
    std::unique_ptr<SlotSocket> socket;
    // Set while the connection closes after its caller was answered or let go: once closed,
    // the slot leaves the pool instead of waiting, free, for the next caller.
    bool releasing = false;
    // The address group of the slot's caller, from the caller's arrival until the slot is free
    // again, for the share of slots each address holds.
    std::optional<AddressGroup> callerGroup;
    // The number of the caller answered on the slot's connection; 0 while it has asked
    // nothing.
    quint64 callerId = 0;

private:
    friend class SlotPool;

    int numberInPool;
    State current = State::Absent;
};

// The server's connection slots, numbered 1 to the capacity. A slot is absent, free (it exists
// but holds no caller) or in use. Releases may come in any order: the pool never renumbers, it
// skips absent numbers and creates a slot only under a number not in use. Each slot keeps its
// place for the pool's life, so that handlers may hold on to it.
class SlotPool
{
public:
    explicit SlotPool(int capacity);

    int capacity() const;
    // Slots that exist, free or in use.
    int count() const;
    int inUseCount() const;

    // The slot for the next caller: the lowest free one; when none is free, the lowest absent
    // one; none when every slot is in use.
    ServerSlot *choose();
    // Marks a slot in use, creating it when it was absent.
    void take(ServerSlot &slot);
    // The slot's caller is gone; the slot stays as a free one.
    void setFree(ServerSlot &slot);
    // Removes the slot from the pool.
    void release(ServerSlot &slot);

    // Every slot in the order of their numbers, absent ones included.
    std::vector<ServerSlot>::iterator begin() { return records.begin(); }
    std::vector<ServerSlot>::iterator end() { return records.end(); }

private:
    std::vector<ServerSlot> records; // never resized, so that each slot keeps its address
};
