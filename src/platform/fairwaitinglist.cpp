/*
 * Sorts waiting callers into one group per address and keeps two ordered sets over the groups: the
 * front of turns gets the next free slot, the back of sizes loses a caller when the list is full.
 * add() files a caller, take() turns it into a held slot, and release() gives that slot back. The
 * set keys are copies of values worked out from a group, so a change to an indexed group's held,
 * sent or waiting has to run between unindex() and index(). A group is forgotten once it has
 * neither a waiting caller nor a slot.
 */
#include "fairwaitinglist.h"

#include <algorithm>

FairWaitingList::FairWaitingList(int bound, int fairShare)
    : limit(std::max(1, bound)), share(std::max(1, fairShare))
{}

const FairWaitingList::Caller &FairWaitingList::Group::first() const
{
    // Needs at least one waiting caller. With sent above zero the search is sure to find one;
    // otherwise the front is the oldest, since add() appends.
    if (sent > 0) {
        return *std::find_if(waiting.cbegin(), waiting.cend(),
                             [](const Caller &caller) { return caller.sent; });
    }
    return waiting.front();
}

FairWaitingList::TurnKey FairWaitingList::turnOf(GroupId id, const Group &group) const
{
    // false sorts before true, so among groups holding equally many slots those with a sent caller
    // come first. Slots still weigh more: a silent group holding 0 goes before a group holding 1
    // that has sent.
    return {group.held, group.sent == 0, group.first().arrival, id};
}

namespace {

auto byHandle(qintptr handle)
{
    return [handle](const auto &caller) { return caller.handle == handle; };
}

} // namespace

FairWaitingList::GroupId FairWaitingList::idFor(const AddressGroup &address)
{
    const auto found = ids.constFind(address);
    if (found != ids.constEnd())
        return *found;
    // Ids start at 1, which leaves 0 free to mean "no group yet" in add().
    ids.insert(address, ++lastId);
    groups.emplace(lastId, Group {address, {}, 0});
    return lastId;
}

void FairWaitingList::unindex(GroupId id)
{
    const Group &group = groups.at(id);
    if (group.waiting.empty())
        return;
    // Both keys are recomputed from the group, so this must run before the change; afterwards they
    // would no longer match the stored entries, which would stay behind.
    turns.erase(turnOf(id, group));
    sizes.erase({group.held + qsizetype(group.waiting.size()), id});
}

void FairWaitingList::index(GroupId id)
{
    const Group &group = groups.at(id);
    if (group.waiting.empty())
        return;
    turns.insert(turnOf(id, group));
    sizes.insert({group.held + qsizetype(group.waiting.size()), id});
}

void FairWaitingList::forgetIfUnused(GroupId id)
{
    const auto group = groups.find(id);
    if (group == groups.end() || group->second.held > 0 || !group->second.waiting.empty())
        return;
    ids.remove(group->second.address);
    groups.erase(group);
}

std::optional<FairWaitingList::Dropped> FairWaitingList::add(qintptr handle,
                                                             const AddressGroup &address)
{
    std::optional<Dropped> dropped;
    // The limit is at least 1, so a full list has a waiting caller and sizes is not empty below.
    if (handles.size() >= limit) {
        // Make room by the newest caller of the biggest group, counting the newcomer in.
        const auto biggest = std::prev(sizes.end());
        const GroupId id = biggest->second;
        const GroupId newcomer = ids.value(address, 0);
        // With 5 connections in the biggest group, a newcomer whose group has 4 counts as 5 and is
        // turned away itself; one whose group has 3 counts as 4, and the biggest group loses its
        // newest caller.
        qsizetype newcomerSize = 1;
        if (newcomer) {
            const Group &group = groups.at(newcomer);
            newcomerSize += group.held + qsizetype(group.waiting.size());
        }
        // Between groups of the same size, those who came first keep their places; a newcomer
        // of the biggest group makes it bigger still, and is the newest of it.
        if (newcomerSize >= biggest->first)
            return Dropped {handle, address};
        const Group &group = groups.at(id);
        // Handle and address are copied out first, because leave() may erase the whole group.
        dropped = Dropped {group.waiting.back().handle, group.address};
        leave(id, dropped->handle, false);
    }
    const GroupId id = idFor(address);
    // Does nothing for a group just made by idFor(), which has no waiting caller and so no entry
    // yet.
    unindex(id);
    groups.at(id).waiting.push_back({++arrivals, handle});
    index(id);
    handles.insert(handle, id);
    return dropped;
}

std::optional<qintptr> FairWaitingList::next() const
{
    if (turns.empty())
        return std::nullopt;
    return groups.at(std::get<3>(*turns.begin())).first().handle;
}

void FairWaitingList::markSent(qintptr handle)
{
    const auto found = handles.constFind(handle);
    if (found == handles.constEnd())
        return;
    const GroupId id = *found;
    Group &group = groups.at(id);
    const auto caller = std::find_if(group.waiting.begin(), group.waiting.end(), byHandle(handle));
    // A second report for the same caller must not raise the count again.
    if (caller->sent)
        return;
    unindex(id);
    caller->sent = true;
    ++group.sent;
    index(id);
}

std::optional<AddressGroup> FairWaitingList::take(qintptr handle)
{
    const auto found = handles.constFind(handle);
    if (found == handles.constEnd())
        return std::nullopt;
    const GroupId id = *found;
    leave(id, handle, true);
    return groups.at(id).address; // still known: it holds a slot
}

void FairWaitingList::release(const AddressGroup &address)
{
    const auto found = ids.constFind(address);
    if (found == ids.constEnd())
        return;
    const GroupId id = *found;
    Group &group = groups.at(id);
    // A release without a held slot is ignored, so the count never goes below zero.
    if (group.held == 0)
        return;
    unindex(id);
    --group.held;
    index(id);
    forgetIfUnused(id);
}

bool FairWaitingList::remove(qintptr handle)
{
    const auto found = handles.constFind(handle);
    if (found == handles.constEnd())
        return false;
    leave(*found, handle, false);
    return true;
}

void FairWaitingList::leave(GroupId id, qintptr handle, bool withSlot)
{
    Group &group = groups.at(id);
    unindex(id);
    // The handle must be waiting in this group, as the result is used unchecked; callers take the
    // id from handles or from the group itself.
    const auto caller = std::find_if(group.waiting.begin(), group.waiting.end(), byHandle(handle));
    group.sent -= caller->sent ? 1 : 0;
    group.waiting.erase(caller);
    group.held += withSlot ? 1 : 0;
    index(id);
    handles.remove(handle);
    forgetIfUnused(id);
}

int FairWaitingList::slotsHeld(const AddressGroup &address) const
{
    const auto id = ids.constFind(address);
    return id == ids.constEnd() ? 0 : groups.at(*id).held;
}

std::optional<AddressGroup> FairWaitingList::groupOf(qintptr handle) const
{
    const auto id = handles.constFind(handle);
    if (id == handles.constEnd())
        return std::nullopt;
    return groups.at(*id).address;
}

int FairWaitingList::waitingWithinShare() const
{
    int callers = 0;
    for (const TurnKey &turn : turns) {
        const int held = std::get<0>(turn);
        if (held >= share)
            break; // ordered by slots held: every group after this one holds its share
        // With a share of 4, a group holding 1 with 5 waiting adds 3, and one holding 3 with 2
        // waiting adds 1: 4 in all.
        callers +=
            int(std::min<qsizetype>(share - held, groups.at(std::get<3>(turn)).waiting.size()));
    }
    return callers;
}
