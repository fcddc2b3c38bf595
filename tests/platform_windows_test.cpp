// SPDX-License-Identifier: BSD-3-Clause
// The library's platform on Windows (platform/windows.cpp) against what Windows itself says: the
// timer is QueryPerformanceCounter at QueryPerformanceFrequency, and the logical processors are
// those GetSystemInfo counts. And the tests' own fused multiply-add, which stands in for the C
// runtime's (support/fma_windows.cpp), against the processor's.
#include <gtest/gtest.h>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <immintrin.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>

#include "measure/this_machine.h"
#include "tests/support/fma_emulation.h"
#include "timing/system_timer.h"
#include "zevra.h"

namespace {

zev64u performanceCounter()
{
    LARGE_INTEGER count;
    EXPECT_TRUE(QueryPerformanceCounter(&count));
    return zev64u(count.QuadPart);
}

TEST(WindowsPlatform, TheTimerIsThePerformanceCounter)
{
    LARGE_INTEGER counts;
    ASSERT_TRUE(QueryPerformanceFrequency(&counts));
    zev64u frequency = 0, accuracy = 0;
    EXPECT_EQ(zevLibrary_GetTimerFrequency(&frequency), zevStatusOk);
    EXPECT_EQ(frequency, zev64u(counts.QuadPart));
    EXPECT_EQ(zevLibrary_GetTimerAccuracy(&accuracy), zevStatusOk);
    EXPECT_EQ(accuracy, zevra::nanosecondsPerTick(frequency));

    const zev64u before = performanceCounter();
    zev64u ticks = 0;
    EXPECT_EQ(zevLibrary_GetTimerTicks(&ticks), zevStatusOk);
    const zev64u after = performanceCounter();
    EXPECT_LE(before, ticks);
    EXPECT_LE(ticks, after);
}

TEST(WindowsPlatform, LogicalProcessorsAreThoseGetSystemInfoCounts)
{
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    zev32u count = 0;
    ASSERT_EQ(zevLibrary_GetLogicalCoresCount(&count), zevStatusOk);
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    ASSERT_NE(system.dwNumberOfProcessors, 0u);
    EXPECT_EQ(count, zev32u(system.dwNumberOfProcessors));
    zev64u features = 0;
    ASSERT_EQ(zevLibrary_GetCpuSystemFeatures(&features), zevStatusOk);
    EXPECT_EQ(bool(features & ZEV_FEATURE_MASK(zevSystemFeatureSingleThread)), count == 1);
}

// Where the product neither overflows nor underflows the emulation rounds a * b + c once, as
// FMA3's instruction does, and so does std::fma, which is the tests' own fma; the float ones
// everywhere. Operands of every binade that a float and a normal double product allow, both
// signs, and sums that cancel.
[[gnu::target("fma")]] double fma3(double a, double b, double c)
{
    return __builtin_fma(a, b, c);
}
[[gnu::target("fma")]] float fma3(float a, float b, float c)
{
    return __builtin_fmaf(a, b, c);
}

TEST(WindowsTests, TheFusedMultiplyAddOfTheTestsRoundsOnce)
{
    if (!zevra::measure::thisMachineRuns("fma"))
        GTEST_SKIP() << "no FMA3 to compare with";
    std::mt19937_64 random(34);
    const auto operand = [&](int lowest, int highest) {
        const double mantissa = std::uniform_real_distribution<double>(1.0, 2.0)(random);
        const int exponent = std::uniform_int_distribution<int>(lowest, highest)(random);
        return (random() & 1 ? -1.0 : 1.0) * std::ldexp(mantissa, exponent);
    };
    int differences = 0;
    for (int i = 0; i < 1'000'000 && differences < 10; ++i) {
        const double a = operand(-400, 400), b = operand(-400, 400);
        // c near the product half the time, so that most of it cancels.
        const double c = i % 2 ? -a * b * (1 + std::ldexp(operand(-60, -1), -1)) : operand(-900, 900);
        const double expected = fma3(a, b, c);
        for (const double given : {zevra::test::emulatedFma(a, b, c), std::fma(a, b, c)})
            if (std::bit_cast<uint64_t>(expected) != std::bit_cast<uint64_t>(given)) {
                ++differences;
                ADD_FAILURE() << std::hexfloat << "fma(" << a << ", " << b << ", " << c << "): " << given << ", not " << expected;
            }
        const float fa = float(operand(-60, 60)), fb = float(operand(-60, 60));
        const float fc = i % 2 ? -fa * fb * float(1 + std::ldexp(operand(-30, -1), -1)) : float(operand(-126, 127));
        const float expectedFloat = fma3(fa, fb, fc);
        for (const float given : {zevra::test::emulatedFmaf(fa, fb, fc), std::fma(fa, fb, fc)})
            if (std::bit_cast<uint32_t>(expectedFloat) != std::bit_cast<uint32_t>(given)) {
                ++differences;
                ADD_FAILURE() << std::hexfloat << "fmaf(" << fa << ", " << fb << ", " << fc << "): " << given << ", not " << expectedFloat;
            }
    }
}

} // namespace
