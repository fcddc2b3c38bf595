// SPDX-License-Identifier: BSD-3-Clause
// The reduction of large arguments of sin and tan (math/large_reduction.cpp): where it begins,
// and which lanes it reduces. Its results against MPFR are in the accuracy test; every row
// against the model of tests/support/math_models.h in the Math kernel tests.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "math/large_reduction.h"
#include "math/trigonometric.h"
#include "tests/support/math_models.h"

namespace {
namespace large = zevra::math::large_reduction;
namespace models = zevra::test::models;

uint64_t bits(double value) { return std::bit_cast<uint64_t>(value); }

// Steps 1 to 3 of the three-part reduction: n as a double.
double quarterPeriods(double x)
{
    using zevra::math::SHIFT, zevra::math::trigonometric::TWO_OVER_PI;
    const double t = x * TWO_OVER_PI + SHIFT;
    return t - SHIFT;
}

// THRESHOLD is where the three-part reduction stops being exact: its first product n * P1 is
// exact for every |n| up to 333772 and rounded for 333773, the n of THRESHOLD and of no double
// below it.
TEST(LargeReduction, BeginsWhereTheFirstProductOfTheThreePartReductionIsFirstRounded)
{
    using zevra::math::trigonometric::P1;
    const auto exact = [&](double n) { return std::fma(n, P1, -(n * P1)) == 0.0; };
    for (int n = 1; n <= 333772; ++n)
        ASSERT_TRUE(exact(n)) << n;
    EXPECT_FALSE(exact(333773));

    // The shortest decimal of THRESHOLD, independent of the bit pattern that defines it.
    EXPECT_EQ(large::THRESHOLD, 524288.6169851497);
    EXPECT_EQ(quarterPeriods(large::THRESHOLD), 333773.0);
    EXPECT_EQ(quarterPeriods(std::nextafter(large::THRESHOLD, 0.0)), 333772.0);
    EXPECT_EQ(quarterPeriods(-large::THRESHOLD), -333773.0);
    EXPECT_EQ(quarterPeriods(-std::nextafter(large::THRESHOLD, 0.0)), -333772.0);
}

// reduceLanes sets t to SHIFT + n modulo 4 and r to the reduced argument for the finite lanes of
// THRESHOLD and above and for those that the three-part reduction leaves too near a multiple of
// pi/2, as the model reduces them, and leaves every other lane as the three-part reduction left
// it. Among the lanes below THRESHOLD: the double nearest to 215420 pi/2 (whose sine was 4.9 ulp
// off), a double 2^-14 from it, where r is 110 times the second product, which keeps it, the
// double nearest to pi/2, whose second product is exact (and far below 2^-24), and ordinary
// arguments.
TEST(LargeReduction, ReducesTheLanesFromTheThresholdOnAndThoseNearAMultipleAndNoOthers)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double below = std::nextafter(large::THRESHOLD, 0.0);
    const double near = 338380.94471825665, pastNear = near + 0x1p-14;
    const std::vector<double> x = {large::THRESHOLD, -large::THRESHOLD, below, -below, 0x1p19, 1.0, 0.0, -0.0,
                                   1.5707963267948966, -1.5707963267948966, near, -near, pastNear, 1e5 + 0.25,
                                   1.0e22, -1.0e300, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                   inf, -inf, std::bit_cast<double>(uint64_t(0x7FF8000000000000)),
                                   std::bit_cast<double>(uint64_t(0xFFF0000000000001)), 6381956970095103.0 * 0x1p797};
    std::vector<double> t(x.size()), r(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const models::ThreeParts three = models::reduceInThreeParts(x[i]);
        t[i] = three.t;
        r[i] = three.r;
    }
    const std::vector<double> threePartT = t, threePartR = r;
    large::reduceLanes(x.data(), t.data(), r.data(), x.size());
    std::size_t nearBelowThreshold = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        const bool reduced = models::reducedExactly(x[i]);
        EXPECT_EQ(reduced, std::isfinite(x[i]) && (std::fabs(x[i]) >= large::THRESHOLD || std::fabs(x[i]) == near))
            << std::hex << bits(x[i]);
        if (!reduced) {
            EXPECT_EQ(bits(t[i]), bits(threePartT[i])) << std::hex << bits(x[i]);
            EXPECT_EQ(bits(r[i]), bits(threePartR[i])) << std::hex << bits(x[i]);
            continue;
        }
        nearBelowThreshold += std::fabs(x[i]) < large::THRESHOLD;
        const models::Reduction wanted = models::reduceLargeArgument(x[i]);
        EXPECT_EQ(bits(t[i]), bits(0x1.8p52) + wanted.quadrant) << std::hex << bits(x[i]);
        EXPECT_EQ(bits(r[i]), bits(wanted.r)) << std::hex << bits(x[i]);
        EXPECT_LE(std::fabs(r[i]), 0.7853981633974484) << std::hex << bits(x[i]);
    }
    EXPECT_EQ(nearBelowThreshold, 2u);
}

} // namespace
