// SPDX-License-Identifier: BSD-3-Clause
// zevLibrary_GetTimerTicks, zevLibrary_GetTimerFrequency, zevLibrary_GetTimerAccuracy.
#include "timing/system_timer.h"

#include "base/memory.h"

namespace zevra {
namespace {

// A frequency of 0 would be a counter that does not count: nothing can be derived from it, and
// the tick length would divide by it.
bool readFrequency(const SystemCounter& counter, zev64u& frequency)
{
    // The order matters: frequency is compared only after a successful read, as the callers pass a
    // variable that has no value yet.
    return counter.readFrequency(&frequency) && frequency != 0;
}

} // namespace

zevStatus readTimerTicks(const SystemCounter& counter, zev64u* ticks)
{
    if (!ticks)
        return zevStatusNullPointer;
    zev64u value;
    // A failed read may leave value unset, so it must not reach the caller.
    if (!counter.readTicks(&value))
        return zevStatusSystemError;
    // The caller's pointer may have any alignment, so it is not handed to the counter, which
    // writes through it as an ordinary zev64u.
    unalignedStore(ticks, value);
    return zevStatusOk;
}

zevStatus readTimerFrequency(const SystemCounter& counter, zev64u* frequency)
{
    if (!frequency)
        return zevStatusNullPointer;
    zev64u value;
    if (!readFrequency(counter, value))
        return zevStatusSystemError;
    unalignedStore(frequency, value);
    return zevStatusOk;
}

zevStatus readTimerAccuracy(const SystemCounter& counter, zev64u* accuracy)
{
    if (!accuracy)
        return zevStatusNullPointer;
    zev64u frequency;
    if (!readFrequency(counter, frequency))
        return zevStatusSystemError;
    // A frequency of 10000000 gives (1000000000 + 5000000) / 10000000 = 100. At 3000000000 the
    // result is 0, a tick too short to show in whole nanoseconds.
    unalignedStore(accuracy, nanosecondsPerTick(frequency));
    return zevStatusOk;
}

} // namespace zevra

extern "C" zevStatus zevLibrary_GetTimerTicks(zev64u* ticks)
{
    return zevra::readTimerTicks(zevra::systemCounter(), ticks);
}

extern "C" zevStatus zevLibrary_GetTimerFrequency(zev64u* frequency)
{
    return zevra::readTimerFrequency(zevra::systemCounter(), frequency);
}

// With the monotonic clock's 1000000000 counts per second, this stores 1500000000 / 1000000000 =
// 1.
extern "C" zevStatus zevLibrary_GetTimerAccuracy(zev64u* accuracy)
{
    return zevra::readTimerAccuracy(zevra::systemCounter(), accuracy);
}
