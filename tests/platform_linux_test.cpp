// SPDX-License-Identifier: BSD-3-Clause
// The library's platform on Linux (platform/linux.cpp) against what Linux itself says: the timer
// counts the nanoseconds of CLOCK_MONOTONIC, and the logical processors are those this process
// may run on.
#include <gtest/gtest.h>

#include <sched.h>
#include <time.h>

#include "zevra.h"

namespace {

zev64u monotonicNanoseconds()
{
    timespec now;
    EXPECT_EQ(clock_gettime(CLOCK_MONOTONIC, &now), 0);
    return zev64u(now.tv_sec) * 1'000'000'000u + zev64u(now.tv_nsec);
}

TEST(LinuxPlatform, TheTimerCountsNanosecondsOfTheMonotonicClock)
{
    zev64u frequency = 0, accuracy = 0;
    EXPECT_EQ(zevLibrary_GetTimerFrequency(&frequency), zevStatusOk);
    EXPECT_EQ(frequency, 1'000'000'000u);
    EXPECT_EQ(zevLibrary_GetTimerAccuracy(&accuracy), zevStatusOk);
    EXPECT_EQ(accuracy, 1u);

    const zev64u before = monotonicNanoseconds();
    zev64u ticks = 0;
    EXPECT_EQ(zevLibrary_GetTimerTicks(&ticks), zevStatusOk);
    const zev64u after = monotonicNanoseconds();
    EXPECT_LE(before, ticks);
    EXPECT_LE(ticks, after);
}

TEST(LinuxPlatform, LogicalProcessorsAreThoseThisProcessMayUse)
{
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    zev32u count = 0;
    ASSERT_EQ(zevLibrary_GetLogicalCoresCount(&count), zevStatusOk);
    cpu_set_t set;
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    EXPECT_EQ(count, zev32u(CPU_COUNT(&set)));
    zev64u system = 0;
    ASSERT_EQ(zevLibrary_GetCpuSystemFeatures(&system), zevStatusOk);
    EXPECT_EQ(bool(system & ZEV_FEATURE_MASK(zevSystemFeatureSingleThread)), count == 1);
}

} // namespace
