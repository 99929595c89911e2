#include "descriptorlimit.h"

#include <algorithm>

#include <sys/resource.h>

namespace descriptorlimit {

quint64 raiseToHardLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur < limit.rlim_max) {
        rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? quint64(MostWaiting) + Reserve : limit.rlim_cur;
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
    if (descriptorLimit <= quint64(Reserve) + FewestWaiting)
        return FewestWaiting;
    return int(std::min<quint64>(descriptorLimit - Reserve, MostWaiting));
}

} // namespace descriptorlimit
