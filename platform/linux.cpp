// SPDX-License-Identifier: BSD-3-Clause
// The library's platform on Linux.
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include "platform/platform.h"

namespace zevra::platform {
namespace {
constexpr zev64u nanosecondsPerSecond = 1000000000;
}

// The processors this process may run on; if the affinity mask cannot be read (more processors
// than a cpu_set_t holds), the processors online.
zev32u logicalProcessorCount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return zev32u(CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? zev32u(online) : 0;
}

// CLOCK_MONOTONIC counted in nanoseconds: it never goes back and is not moved when the wall clock
// is set. Seconds since boot in nanoseconds: 64 bits last for 584 years of uptime.
bool readCounterTicks(zev64u* ticks)
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    *ticks = zev64u(now.tv_sec) * nanosecondsPerSecond + zev64u(now.tv_nsec);
    return true;
}

// Nanoseconds, by construction.
bool readCounterFrequency(zev64u* frequency)
{
    *frequency = nanosecondsPerSecond;
    return true;
}

} // namespace zevra::platform
