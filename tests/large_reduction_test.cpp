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
// THRESHOLD and above, as the model reduces them, and leaves every other lane as it was.
TEST(LargeReduction, ReducesTheLanesFromTheThresholdOnAndNoOthers)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double below = std::nextafter(large::THRESHOLD, 0.0);
    const std::vector<double> x = {large::THRESHOLD, -large::THRESHOLD, below, -below, 0x1p19, 1.0, 0.0, -0.0,
                                   1.0e22, -1.0e300, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                   inf, -inf, std::bit_cast<double>(uint64_t(0x7FF8000000000000)),
                                   std::bit_cast<double>(uint64_t(0xFFF0000000000001)), 6381956970095103.0 * 0x1p797};
    constexpr double untouchedT = 12345.0, untouchedR = -6789.0;
    std::vector<double> t(x.size(), untouchedT), r(x.size(), untouchedR);
    large::reduceLanes(x.data(), t.data(), r.data(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
        const bool reduced = std::isfinite(x[i]) && std::fabs(x[i]) >= large::THRESHOLD;
        if (!reduced) {
            EXPECT_EQ(t[i], untouchedT) << std::hex << bits(x[i]);
            EXPECT_EQ(r[i], untouchedR) << std::hex << bits(x[i]);
            continue;
        }
        const models::Reduction wanted = models::reduceLargeArgument(x[i]);
        EXPECT_EQ(bits(t[i]), bits(0x1.8p52) + wanted.quadrant) << std::hex << bits(x[i]);
        EXPECT_EQ(bits(r[i]), bits(wanted.r)) << std::hex << bits(x[i]);
        EXPECT_LE(std::fabs(r[i]), 0.7853981633974484) << std::hex << bits(x[i]);
    }
}

} // namespace
