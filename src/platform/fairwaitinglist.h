#pragma once

#include "addressgroup.h"

#include <QHash>
#include <QtGlobal>

#include <deque>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

// The callers who wait for one of the server's slots, and who holds the slots, by address
// group. Whoever waits is not served first come, first served: a freed slot goes to the
// waiting caller whose group holds the fewest slots, so that one address with a thousand
// connections cannot keep a second address waiting behind them. Among equals a caller that has
// sent something (its request, or its close) goes first, since it is answered at once and
// gives the slot back; then the oldest. Plain bookkeeping over handles; the sockets stay with
// the listener and the server.
class FairWaitingList
{
public:
    // bound: how many callers may wait at most. fairShare: the slots a group may hold while
    // callers of another group wait for one.
    FairWaitingList(int bound, int fairShare);

    // A waiting caller that had to go to make room.
    struct Dropped
    {
        qintptr handle;
        AddressGroup group;
    };
    // A caller waits from now on. When the list was full, one waiting caller has to go to make
    // room, and its handle comes back to be closed, with its group: the newest of the group
    // with the most connections (slots and waiting callers), which may be the newcomer itself,
    // and never a caller of a group with fewer.
    std::optional<Dropped> add(qintptr handle, const AddressGroup &group);
    // The waiting caller a free slot should take, if any waits.
    std::optional<qintptr> next() const;
    // The caller has sent something while it waits.
    void markSent(qintptr handle);
    // The caller leaves the list and holds a slot: its group, or nothing when it was not
    // waiting. Handles are only known while they wait (a closed descriptor's number comes
    // back for the next caller), so the slot is given back by group.
    std::optional<AddressGroup> take(qintptr handle);
    // A slot the group held is free again.
    void release(const AddressGroup &group);
    // A waiting caller is given up without a slot (the list's owner closed it).
    bool remove(qintptr handle);

    int waitingCount() const { return int(handles.size()); }
    int slotsHeld(const AddressGroup &group) const;
    // The group of a waiting caller.
    std::optional<AddressGroup> groupOf(qintptr handle) const;
    // How many waiting callers could take a slot without their group going past its fair
    // share: the callers the groups over their share should make room for.
    int waitingWithinShare() const;

private:
    struct Caller
    {
        quint64 arrival;
        qintptr handle;
        bool sent = false;
    };
    struct Group
    {
        AddressGroup address;
        std::deque<Caller> waiting; // oldest first
        int held = 0;
        int sent = 0;                // waiting callers that have sent something
        const Caller &first() const; // the one to take next
    };
    using GroupId = quint64;
    // Ordered so that the first is the group a free slot goes to: fewest held, then one with a
    // caller that has sent something, then the oldest.
    using TurnKey = std::tuple<int, bool, quint64, GroupId>;
    // Ordered so that the last is the group to lose a waiting caller when the list is full.
    using SizeKey = std::pair<qsizetype, GroupId>;

    GroupId idFor(const AddressGroup &address);
    // Takes a group out of the two orders before a change, and puts it back after it.
    void unindex(GroupId id);
    void index(GroupId id);
    void forgetIfUnused(GroupId id);
    // Takes a waiting caller out of the list; with a slot, its group holds one more.
    void leave(GroupId id, qintptr handle, bool withSlot);
    TurnKey turnOf(GroupId id, const Group &group) const;

    int limit;
    int share;
    quint64 arrivals = 0;
    GroupId lastId = 0;
    QHash<AddressGroup, GroupId> ids;
    std::unordered_map<GroupId, Group> groups;
    QHash<qintptr, GroupId> handles; // every waiting caller
    std::set<TurnKey> turns;         // groups with waiting callers
    std::set<SizeKey> sizes;         // the same groups, by connections
};
