// SPDX-License-Identifier: BSD-3-Clause
// The operating system's high-resolution counter, behind a seam: the timer exports read it
// through a SystemCounter, the system answers with the real clock, and tests put a counter of
// their own in its place (one that fails, or reports a frequency of 0).
#pragma once

#include "zevra.h"

namespace zevra {

struct SystemCounter {
    bool (*readTicks)(zev64u* ticks);         // the current count; false if it cannot be read
    bool (*readFrequency)(zev64u* frequency); // counts per second, fixed; false if unknown
};

// The platform's monotonic counter: CLOCK_MONOTONIC counted in nanoseconds on Linux,
// QueryPerformanceCounter on Windows.
const SystemCounter& systemCounter();

} // namespace zevra
