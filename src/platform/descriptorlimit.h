#pragma once

#include <QtGlobal>

// How many descriptors the program may have open, and how many of them callers waiting at the
// finger server may take. A server that accepts every caller at once needs many descriptors;
// the rest of the program must never run out because of them.
namespace descriptorlimit {

// Descriptors kept for everything but waiting callers: the server's slots, the user's own
// query, the single-instance socket, a log being saved or printed, and what Qt and the
// libraries open.
constexpr int Reserve = 256;
// The most callers that ever wait, however many descriptors the system allows.
constexpr int MostWaiting = 4096;
// The fewest, on a system that allows hardly any.
constexpr int FewestWaiting = 16;

// Raises the limit on open descriptors as far as the system lets this process raise it (the
// soft limit to the hard one); currentLimit() tells where it ended.
void raiseToHardLimit();
// The limit now in force.
quint64 currentLimit();
// How many callers may wait at the server under a limit of that many descriptors.
int waitingBound(quint64 descriptorLimit);

} // namespace descriptorlimit
