// SPDX-License-Identifier: BSD-3-Clause
// The error of every implementation of every Math function that runs on this machine (the FMA3
// twins for the Bulldozer kernels), against MPFR, on 10^5 reproducible random inputs per range
// (measure/accuracy.h), each within the bound math/functions.h gives its range: at most 1 ulp for
// exp, 1.5 ulp for log and for sin, 3 ulp for tan where |x| <= 10 and 3.5 ulp beyond, up to the
// largest double. Inputs with a special result must give exactly that special value. The
// reduction of large arguments of sin and tan is measured on its own against MPFR's, and sin and
// tan on the arguments where it cancels most.
#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "math/constants.h"
#include "math/large_reduction.h"
#include "measure/accuracy.h"
#include "measure/closest_approach.h"
#include "tests/support/documents.h"
#include "tests/support/floating_point_modes.h"

namespace zevra::measure {
void PrintTo(Function function, std::ostream* out) { *out << exportOf(function).name; }
} // namespace zevra::measure

namespace {
using namespace zevra::measure;
using namespace zevra::measure::accuracy;
using zevra::test::DENORMALS_ARE_ZERO, zevra::test::FLUSH_TO_ZERO, zevra::test::fileText, zevra::test::flowed;

constexpr double smallestSubnormal = std::numeric_limits<double>::denorm_min();

std::string hex(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(std::bit_cast<uint64_t>(x)));
    return text;
}

// The definition of the ulp, where it matters: exact results, just below a power of two,
// subnormal and zero.
TEST(AccuracyMeasure, UlpsAreTheSpacingOfTheExactValuesBinade)
{
    // exp(0) = 1 exactly, in [1, 2): ulp 2^-52.
    const Input one = exactValues(Function::exp, {0.0})[0];
    EXPECT_EQ(one.hi, 1.0);
    EXPECT_EQ(one.rest, 0.0);
    EXPECT_EQ(one.ulpExponent, -52);
    EXPECT_EQ(ulpsOff(one, 1.0), 0.0L);
    EXPECT_EQ(ulpsOff(one, std::nextafter(1.0, 2.0)), 1.0L);

    // sin of the double nearest pi/2 lies just below 1 and rounds to 1: counted in the spacing of
    // [0.5, 1), 2^-53, so that 1.0 is off by a tiny fraction and the double below 1 by one ulp less.
    const Input top = exactValues(Function::sin, {1.5707963267948966})[0];
    EXPECT_EQ(top.hi, 1.0);
    EXPECT_LT(top.rest, 0.0);
    EXPECT_EQ(top.ulpExponent, -53);
    EXPECT_LT(ulpsOff(top, 1.0), 1e-10L);
    EXPECT_NEAR(static_cast<double>(ulpsOff(top, std::nextafter(1.0, 0.0))), 1.0, 1e-10);

    // exp(-745) is below the smallest normal: ulp 2^-1074, the subnormals' spacing.
    const Input tiny = exactValues(Function::exp, {-745.0})[0];
    EXPECT_EQ(tiny.ulpExponent, -1074);
    EXPECT_EQ(tiny.hi, smallestSubnormal);
    // e^-745 = 0.57 * 2^-1074: rounds up by 0.43 ulp, and 0 is 0.57 ulp off, which a rest that
    // underflowed as a double would lose.
    EXPECT_NEAR(static_cast<double>(tiny.rest), -0.43, 0.01);
    EXPECT_NEAR(static_cast<double>(ulpsOff(tiny, 0.0)), 0.57, 0.01);

    // log(1) = 0: the ulp of zero is the smallest subnormal.
    const Input zero = exactValues(Function::log, {1.0})[0];
    EXPECT_EQ(zero.hi, 0.0);
    EXPECT_EQ(zero.ulpExponent, -1074);
    EXPECT_EQ(ulpsOff(zero, smallestSubnormal), 1.0L);

    // A NaN result of an ordinary input is infinitely wrong; special inputs are not measured.
    EXPECT_TRUE(std::isinf(ulpsOff(one, std::nan(""))));
    EXPECT_EQ(exactValues(Function::log, {-1.0})[0].special, Special::nan);
    EXPECT_EQ(exactValues(Function::exp, {710.0})[0].special, Special::plusInfinity);
}

// A function off by exactly one double from the correctly rounded result is measured between
// 0.5 and 1.5 ulps, and a special value it gets wrong is counted.
zevStatus nextAboveExp(const zev64f* x, zev64f* result, zevSize length)
{
    for (zevSize i = 0; i < length; ++i)
        result[i] = specialOf(Function::exp, x[i]) == Special::plusInfinity
                        ? 0.0
                        : std::nextafter(exactValues(Function::exp, {x[i]})[0].hi, INFINITY);
    return zevStatusOk;
}

TEST(AccuracyMeasure, MeasuresAKnownErrorAndCountsWrongSpecialValues)
{
    const Range range{Function::exp, "test", Draw::uniform, -2.0, 711.0, 1.0, 7};
    const std::vector<Input> inputs = exactValues(Function::exp, drawInputs(range, 500));
    const Measurement m = measure(inputs, nextAboveExp);
    EXPECT_GT(m.special, 0u);
    EXPECT_EQ(m.wrongSpecial, m.special);
    EXPECT_EQ(m.measured + m.special, inputs.size());
    EXPECT_GT(m.maxUlps, 1.0L);
    EXPECT_LE(m.maxUlps, 1.5L);
    EXPECT_GT(m.meanUlps(), 0.5L);
    EXPECT_LT(m.meanUlps(), 1.5L);
}

class Accuracy : public ::testing::TestWithParam<Function> {};

TEST_P(Accuracy, EveryImplementationStaysWithinItsBounds)
{
    const MathExport& function = exportOf(GetParam());
    const std::vector<MathImplementation> implementations = implementationsOf(function);
    for (const MathImplementation& implementation : implementations)
        if (!implementation.function)
            std::printf("%s, %s: not measured here, %s\n", function.name, implementation.name.c_str(),
                        implementation.whyNot.c_str());

    for (const Range& range : ranges) {
        if (range.function != GetParam())
            continue;
        const std::vector<Input> inputs = exactValues(range);
        for (const MathImplementation& implementation : implementations) {
            if (!implementation.function)
                continue;
            const Measurement m = measure(inputs, implementation.function);
            const std::string where = std::string(function.name) + " on " + range.label + ", " + implementation.name;
            std::printf("%-60s max %8.3Lg  mean %8.3Lg ulp%s\n", where.c_str(), m.maxUlps, m.meanUlps(),
                        range.bound ? "" : " (not asserted)");
            EXPECT_EQ(m.measured + m.special, inputsPerRange) << where;
            EXPECT_EQ(m.wrongSpecial, 0u) << where << ": f(" << hex(m.firstWrongSpecial) << ") is not its special value";
            if (range.bound) {
                EXPECT_LE(m.maxUlps, range.bound) << where << ": f(" << hex(m.worst) << ")";
            }
        }
    }

    const std::vector<Input> specials = exactValues(GetParam(), specialInputs(GetParam()));
    for (const MathImplementation& implementation : implementations) {
        if (!implementation.function)
            continue;
        const Measurement m = measure(specials, implementation.function);
        EXPECT_EQ(m.special, specials.size());
        EXPECT_EQ(m.wrongSpecial, 0u) << function.name << ", " << implementation.name << ": f("
                                      << hex(m.firstWrongSpecial) << ") is not its special value";
    }
}

// Arguments that broke a bound once, each within the bound of every range that holds it, in every
// implementation: where tan and log peak near the ends of their reduced arguments, and where the
// three-part reduction of sin and tan once rounded its second product next to a reduced argument
// a thousand times smaller.
struct Once {
    Function function;
    double x;
};

const Once brokeABoundOnce[] = {
    {Function::tan, 8.6462043715320362},  {Function::tan, 5.5016967334522775},  {Function::log, 0.70480221651492381},
    {Function::log, 0.70485765746275431}, {Function::sin, 338380.94471825665},  {Function::tan, 340770.12593122164},
    {Function::tan, 255282.67743809102},  {Function::sin, 195573.56746406271},
};

TEST(AccuracyBounds, HoldWhereTheyOnceBroke)
{
    for (const Once& once : brokeABoundOnce) {
        const MathExport& function = exportOf(once.function);
        const double bound = boundAt(once.function, once.x);
        ASSERT_GT(bound, 0.0) << function.name << "(" << hex(once.x) << ") lies in no range with a bound";
        const std::vector<Input> inputs = exactValues(once.function, {once.x, -once.x});
        for (const MathImplementation& implementation : implementationsOf(function)) {
            if (!implementation.function)
                continue;
            const Measurement m = measure(inputs, implementation.function);
            EXPECT_LE(m.maxUlps, bound) << function.name << "(" << std::setprecision(17) << m.worst << "), "
                                        << implementation.name << ": " << static_cast<double>(m.maxUlps) << " ulp";
        }
    }
}

// The worst arguments the search found (measure/worst_inputs.h, tools/zevra-accuracy-search), on
// every implementation that runs here: each within the bound of its range and of every other
// range that holds it, and in the portable implementation, whose bits are the same on every
// processor, with the error the search measured (to its three decimals), so that the table stays
// that of the arithmetic as it is.
TEST(AccuracyBounds, HoldOnTheWorstArgumentsTheSearchFound)
{
    for (const MathExport& function : mathExports) {
        std::vector<double> xs;
        for (const WorstInput& worst : worstInputs)
            if (worst.function == function.function) {
                const Range* range = rangeNamed(worst.function, worst.range);
                ASSERT_NE(range, nullptr) << function.name << ": no range " << worst.range << " (rerun the search)";
                EXPECT_TRUE(contains(*range, worst.x)) << function.name << "(" << hex(worst.x) << ") is not in " << worst.range;
                xs.push_back(worst.x);
            }
        ASSERT_FALSE(xs.empty()) << function.name << " has no worst arguments (rerun the search)";
        const std::vector<Input> inputs = exactValues(function.function, xs);
        const std::vector<MathImplementation> implementations = implementationsOf(function); // the portable one first
        for (const MathImplementation& implementation : implementations) {
            if (!implementation.function)
                continue;
            std::vector<double> errors;
            measure(inputs, implementation.function, &errors);
            std::size_t i = 0;
            for (const WorstInput& worst : worstInputs) {
                if (worst.function != function.function)
                    continue;
                EXPECT_LE(errors[i], boundAt(worst.function, worst.x))
                    << function.name << "(" << std::setprecision(17) << worst.x << "), " << implementation.name << ": "
                    << errors[i] << " ulp";
                if (&implementation == &implementations[0] && implementation.name == worst.implementation) {
                    EXPECT_NEAR(errors[i], worst.ulps, 0.0006) << function.name << "(" << std::setprecision(17) << worst.x
                                                               << "), " << implementation.name << ": the search measured "
                                                               << worst.ulps << " ulp";
                }
                ++i;
            }
        }
    }
}

// What the other floating-point modes do, as include/zevra.h and docs/accuracy.md say it in the
// words below: each example holds on every row that runs here. The functions compute in the
// caller's mode, where the reductions' rounding shifters round the wrong way or the subnormals
// vanish; the bounds hold to nearest, without flush-to-zero or denormals-are-zero.
struct ModeExample {
    const char* words;
    int rounding;
    unsigned mxcsr;
    Function function;
    double x;
    uint64_t result; // on every row
    double ulps;     // its error, to the nearest integer; 0 where not measured
};

const ModeExample modeExamples[] = {
    {"sin(1.5707935039795053) is 1.0000000002448841 under FE_DOWNWARD", FE_DOWNWARD, 0, Function::sin,
     1.5707935039795053, 0x3FF000000010D40C, 0},
    {"exp(-352.81191478192989) is 99189 ulp off under FE_UPWARD", FE_UPWARD, 0, Function::exp, -352.81191478192989,
     0x202000002108A2FC, 99189},
    {"log(5e-324) is -inf", FE_TONEAREST, FLUSH_TO_ZERO | DENORMALS_ARE_ZERO, Function::log, 5e-324, 0xFFF0000000000000, 0},
    {"exp(-740) is 0", FE_TONEAREST, FLUSH_TO_ZERO | DENORMALS_ARE_ZERO, Function::exp, -740.0, 0, 0},
};

TEST(FloatingPointModes, TheExamplesHoldOnEveryRowAsTheHeaderAndTheAccuracyDocumentSayThem)
{
    const std::string header = flowed(fileText(ZEVRA_HEADER_PATH)), document = flowed(fileText(ZEVRA_ACCURACY_DOCUMENT_PATH));
    const auto stated = [&](const char* words) {
        EXPECT_NE(header.find(words), std::string::npos) << "zevra.h does not say: " << words;
        EXPECT_NE(document.find(words), std::string::npos) << "docs/accuracy.md does not say: " << words;
    };
    for (const ModeExample& example : modeExamples) {
        stated(example.words);
        const MathExport& function = exportOf(example.function);
        const Input exact = exactValues(example.function, {example.x})[0];
        for (const MathImplementation& implementation : implementationsOf(function)) {
            if (!implementation.function)
                continue;
            alignas(64) double x[64], y[64];
            for (double& value : x)
                value = example.x;
            {
                const zevra::test::InMode mode(example.rounding, example.mxcsr);
                implementation.function(x, y, std::size(x));
            }
            for (const double value : y)
                EXPECT_EQ(std::bit_cast<uint64_t>(value), example.result) << implementation.name << ": " << example.words;
            if (example.ulps) {
                EXPECT_EQ(std::round(static_cast<double>(ulpsOff(exact, y[0]))), example.ulps) << implementation.name << ": " << example.words;
            }
        }
    }
    // With the same settings, in every row of the element-wise addition.
    const char words[] = "1e-40f + 1e-40f is 0";
    stated(words);
    using Add = decltype(zevCore_Add_V32fV32f_V32f);
    for (const auto& implementation : runnableImplementationsOf<Add>(zevra::tables::zevCore_Add_V32fV32f_V32f, nullptr)) {
        std::vector<zev32f> a(100, 1e-40f), b(100, 1e-40f), sum(100, 1.0f);
        {
            const zevra::test::InMode mode(FE_TONEAREST, FLUSH_TO_ZERO | DENORMALS_ARE_ZERO);
            implementation.function(a.data(), b.data(), sum.data(), sum.size());
        }
        for (const zev32f value : sum)
            EXPECT_EQ(std::bit_cast<uint32_t>(value), 0u) << implementation.name << ": " << words;
    }
}

std::vector<Function> everyFunction()
{
    std::vector<Function> functions;
    for (const MathExport& function : mathExports)
        functions.push_back(function.function);
    return functions;
}

// The doubles of every binade from 2^-1 up that come closest to a multiple of pi/2, with their
// neighbours and negations, and the ends of the exact reduction's range.
std::vector<double> hardestArguments()
{
    namespace large = zevra::math::large_reduction;
    std::vector<double> xs = {large::THRESHOLD, std::nextafter(large::THRESHOLD, 0.0), std::numeric_limits<double>::max()};
    for (const zevra::measure::Approach& approach : zevra::measure::closestApproaches(-53, 971)) {
        const double x = std::ldexp(double(approach.q), approach.exponent);
        if (x < 0.5)
            continue;
        for (const double near : {x, std::nextafter(x, 0.0), std::nextafter(x, INFINITY)})
            if (std::isfinite(near))
                xs.insert(xs.end(), {near, -near});
    }
    return xs;
}

// sin and tan within their bounds where the reduction cancels most: a result of 2^-61 or so from an
// argument of up to 2^1024 has all its bits right, and below the exact reduction's threshold the
// three-part reduction leaves these arguments to it or gets them right itself.
TEST(LargeArguments, SinAndTanStayWithinTheirBoundsWhereTheReductionCancelsMost)
{
    const std::vector<double> xs = hardestArguments();
    for (const Function function : {Function::sin, Function::tan}) {
        const std::vector<Input> inputs = exactValues(function, xs);
        for (const MathImplementation& implementation : implementationsOf(exportOf(function))) {
            if (!implementation.function)
                continue;
            std::vector<double> errors;
            const Measurement m = measure(inputs, implementation.function, &errors);
            std::printf("%s on the %zu hardest arguments, %-28s max %8.3Lg  mean %8.3Lg ulp\n", exportOf(function).name,
                        xs.size(), implementation.name.c_str(), m.maxUlps, m.meanUlps());
            EXPECT_EQ(m.measured, xs.size());
            for (std::size_t i = 0; i < xs.size(); ++i)
                EXPECT_LE(errors[i], boundAt(function, xs[i])) << exportOf(function).name << ", " << implementation.name
                                                                << ": f(" << hex(xs[i]) << ")";
        }
    }
}

// The reduction itself: the quadrant n modulo 4 exactly and r within half an ulp of x - n pi/2
// and a hair (a relative 2^-75 before the rounding), on random arguments of every binade from
// THRESHOLD up and the hardest ones; MPFR's reduction at 1500 bits is exact far beyond that.
TEST(LargeArguments, TheReductionIsWithinHalfAnUlpAndItsQuadrantExact)
{
    namespace large = zevra::math::large_reduction;
    std::vector<double> xs;
    for (const double x : hardestArguments())
        if (std::fabs(x) >= large::THRESHOLD)
            xs.push_back(x);
    const Range range{Function::sin, "", Draw::signedMagnitudes, large::THRESHOLD, std::numeric_limits<double>::max(), 0.0, 501};
    for (const double x : drawInputs(range, 100000))
        xs.push_back(x);
    std::vector<double> t(xs.size(), 0.0), r(xs.size(), 0.0);
    large::reduceLanes(xs.data(), t.data(), r.data(), xs.size());

    mpfr_t twoOverPi, piOverTwo, y, n, f, exact, quarter;
    mpfr_inits2(1500, twoOverPi, piOverTwo, y, n, f, exact, quarter, static_cast<mpfr_ptr>(nullptr));
    mpfr_const_pi(piOverTwo, MPFR_RNDN);
    mpfr_div_2ui(piOverTwo, piOverTwo, 1, MPFR_RNDN);
    mpfr_ui_div(twoOverPi, 1, piOverTwo, MPFR_RNDN);
    int failures = 0;
    long double worst = 0;
    for (std::size_t i = 0; i < xs.size() && failures < 10; ++i) {
        mpfr_set_d(y, xs[i], MPFR_RNDN);
        mpfr_mul(y, y, twoOverPi, MPFR_RNDN);
        mpfr_rint(n, y, MPFR_RNDN);
        mpfr_sub(f, y, n, MPFR_RNDN);
        mpfr_mul(exact, f, piOverTwo, MPFR_RNDN);
        // n modulo 4, in [0, 4)
        mpfr_div_2ui(quarter, n, 2, MPFR_RNDN);
        mpfr_floor(quarter, quarter);
        mpfr_mul_2ui(quarter, quarter, 2, MPFR_RNDN);
        mpfr_sub(quarter, n, quarter, MPFR_RNDN);
        const uint64_t quadrant = mpfr_get_ui(quarter, MPFR_RNDN);
        const uint64_t gotQuadrant = std::bit_cast<uint64_t>(t[i]) - std::bit_cast<uint64_t>(zevra::math::SHIFT);
        // |r - exact| in ulps of the exact value's binade
        const long ulpExponent = mpfr_get_exp(exact) - 53;
        mpfr_sub_d(f, exact, r[i], MPFR_RNDN);
        mpfr_mul_2si(f, f, -ulpExponent, MPFR_RNDN);
        const long double off = std::fabs(static_cast<long double>(mpfr_get_d(f, MPFR_RNDN)));
        worst = std::max(worst, off);
        if (gotQuadrant != quadrant || !(off <= 0.5L + 0x1p-20L)) {
            ADD_FAILURE() << "x = " << hex(xs[i]) << ": quadrant " << gotQuadrant << " (MPFR: " << quadrant << "), r = " << hex(r[i])
                          << ", " << static_cast<double>(off) << " ulp off";
            ++failures;
        }
    }
    mpfr_clears(twoOverPi, piOverTwo, y, n, f, exact, quarter, static_cast<mpfr_ptr>(nullptr));
    std::printf("the reduction of %zu large arguments: r at most %.9Lf ulp off\n", xs.size(), worst);
}

INSTANTIATE_TEST_SUITE_P(, Accuracy, ::testing::ValuesIn(everyFunction()),
                         [](const ::testing::TestParamInfo<Function>& info) { return std::string(exportOf(info.param).name); });

} // namespace
