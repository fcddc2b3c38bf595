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

// CLOCK_MONOTONIC counted in nanoseconds: it never goes back, is not moved when the wall clock
// is set, and its frequency is 1000000000 by construction.
const SystemCounter& systemCounter();

} // namespace zevra
