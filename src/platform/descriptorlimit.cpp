/*
 * Lifts the soft limit on open descriptors and derives from the limit in force how many callers
 * may wait.
 */
#include "descriptorlimit.h"

#include <algorithm>

#include <sys/resource.h>

namespace descriptorlimit {

void raiseToHardLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max)
        return;
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

quint64 currentLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    return limit.rlim_cur == RLIM_INFINITY ? quint64(MostWaiting) + Reserve : limit.rlim_cur;
}

int waitingBound(quint64 descriptorLimit)
{
    // Compared before subtracting, because the unsigned difference would wrap below Reserve. A
    // limit of 1024 gives 768; 272 or less gives 16.
    if (descriptorLimit <= quint64(Reserve) + FewestWaiting)
        return FewestWaiting;
    return int(std::min<quint64>(descriptorLimit - Reserve, MostWaiting));
}

} // namespace descriptorlimit
