// SPDX-License-Identifier: BSD-3-Clause
// The library's platform on Windows.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/platform.h"

namespace zevra::platform {

// The logical processors as GetSystemInfo counts them: those of the processor group the process
// runs in, which is the whole machine up to 64 of them.
zev32u logicalProcessorCount()
{
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return zev32u(system.dwNumberOfProcessors);
}

// QueryPerformanceCounter and QueryPerformanceFrequency count in signed 64-bit integers; the
// library takes the value only when the call succeeds, and neither ever reports a negative one.
bool readCounterTicks(zev64u* ticks)
{
    LARGE_INTEGER count;
    if (!QueryPerformanceCounter(&count))
        return false;
    *ticks = zev64u(count.QuadPart);
    return true;
}

bool readCounterFrequency(zev64u* frequency)
{
    LARGE_INTEGER counts;
    if (!QueryPerformanceFrequency(&counts))
        return false;
    *frequency = zev64u(counts.QuadPart);
    return true;
}

} // namespace zevra::platform
