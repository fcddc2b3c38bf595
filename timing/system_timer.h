// SPDX-License-Identifier: BSD-3-Clause
// The system timer: the exports' logic over any SystemCounter, and the tick length formula.
#pragma once

#include "timing/system_counter.h"
#include "zevra.h"

namespace zevra {

// 10^9 / frequency rounded to the nearest integer, halves up. The half is (f + 1) / 2, so for an
// odd frequency a fraction just below one half rounds up as well. frequency must not be 0.
constexpr zev64u nanosecondsPerTick(zev64u frequency)
{
    const zev64u half = (frequency + 1) / 2;
    return (1000000000 + half) / frequency;
}

// Each checks its pointer, reads the counter into a location of its own and copies the value to
// the caller only on success. A counter that cannot be read, or claims a frequency of 0, gives
// zevStatusSystemError and nothing is written.
zevStatus readTimerTicks(const SystemCounter& counter, zev64u* ticks);
zevStatus readTimerFrequency(const SystemCounter& counter, zev64u* frequency);
zevStatus readTimerAccuracy(const SystemCounter& counter, zev64u* accuracy);

} // namespace zevra
