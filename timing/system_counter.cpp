// The system counter on Linux.
#include <time.h>

#include "timing/system_counter.h"

namespace zevra {
namespace {

constexpr zev64u nanosecondsPerSecond = 1000000000;

bool readMonotonicTicks(zev64u* ticks)
{
    timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return false;
    // Seconds since boot in nanoseconds: 64 bits last for 584 years of uptime.
    *ticks = zev64u(now.tv_sec) * nanosecondsPerSecond + zev64u(now.tv_nsec);
    return true;
}

bool readMonotonicFrequency(zev64u* frequency)
{
    *frequency = nanosecondsPerSecond;
    return true;
}

constexpr SystemCounter monotonic{readMonotonicTicks, readMonotonicFrequency};

} // namespace

const SystemCounter& systemCounter()
{
    return monotonic;
}

} // namespace zevra
