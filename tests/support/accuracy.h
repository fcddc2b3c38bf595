// The accuracy of exp, log, sin and tan measured against MPFR: the input ranges, the exact values
// and the error of an implementation in ulps. The accuracy test asserts the bounds with it and
// zevra-accuracy writes its table and plot from it, so both measure the same way.
//
// The exact value of f(x) comes from MPFR at 200 bits, correctly rounded (MPFR reduces the
// arguments of sin and tan exactly, whatever their size); it is kept as the double nearest to it,
// the rest in ulps and the exponent of its ulp, so that it is computed once per
// input and reused for every implementation.
//
// The ulp is the spacing of the doubles in the binade of the exact value: 2^(e - 52) for an exact
// value in [2^e, 2^(e+1)), never less than 2^-1074, the spacing of the subnormals (so below 2^-1022
// it is 2^-1074 whatever the binade). This is the ulp of the correctly rounded result, except for
// an exact value just below a power of two that rounds up to it: its error is counted in the
// spacing below the power of two, the one its neighbours have. The error of a result y is
// |y - exact| / ulp = |(y - hi) / ulp - rest|, where hi is the double nearest to the exact value
// and rest the remainder in ulps (kept in ulps, since as a double it would underflow for subnormal
// results); computed in long double, so that a wrong result far off, however large, does not
// overflow.
//
// Inputs whose result is specified as a special value (exp's +inf above the overflow threshold
// and +0 below the underflow threshold, log's -inf at +0 and NaN below, NaN from NaN and from the
// infinities of sin and tan) are not measured but counted apart, and checked to be that value.
#pragma once

#include <mpfr.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "tests/support/math_implementations.h"

namespace zevra::test::accuracy {

enum class Function { exp, log, sin, tan }; // the order of mathExports

inline const MathExport& exportOf(Function function) { return mathExports[static_cast<int>(function)]; }

enum class Draw {
    uniform,    // x uniform in [low, high]
    magnitudes, // |x| in [low, high], its bit pattern uniform (log-uniform over the binades)
    subnormals, // positive subnormals, the position of the leading bit uniform (log-uniform)
};

struct Range {
    Function function;
    const char* label;
    Draw draw;
    double low, high;
    bool bothSigns;   // magnitudes: a random sign
    double bound;     // the largest error asserted, in ulps; 0 where it is measured, not asserted
    uint64_t seed;
};

inline constexpr double smallestSubnormal = std::numeric_limits<double>::denorm_min();
inline constexpr double smallestNormal = std::numeric_limits<double>::min();

// Every range has a bound. sin's is 1.5 ulp over the whole range of doubles; tan's 3 ulp where
// |x| <= 10 and 3.5 ulp beyond: there the reduced argument is a rounded double (which for
// |x| < pi/4 it is not), and the error of its rounding, up to 1 ulp of a tangent near 1, adds to
// that of the polynomials and the quotient (3.36 ulp at most on 4 million reduced arguments
// drawn at random and rounded exactly).
inline const Range ranges[] = {
    {Function::exp, "[-745, 710]", Draw::uniform, -745.0, 710.0, false, 1.0, 101},
    {Function::exp, "[-1, 1]", Draw::uniform, -1.0, 1.0, false, 1.0, 102},
    {Function::log, "subnormals", Draw::subnormals, smallestSubnormal, smallestNormal, false, 1.5, 201},
    {Function::log, "[0.5, 2]", Draw::uniform, 0.5, 2.0, false, 1.5, 202},
    {Function::log, "positive doubles", Draw::magnitudes, smallestSubnormal, std::numeric_limits<double>::max(), false, 1.5, 203},
    {Function::sin, "[-10, 10]", Draw::uniform, -10.0, 10.0, false, 1.5, 301},
    {Function::sin, "[-4e5, 4e5]", Draw::uniform, -4e5, 4e5, false, 1.5, 302},
    {Function::sin, "0 < |x| <= 4e5", Draw::magnitudes, smallestSubnormal, 4e5, true, 1.5, 303},
    {Function::sin, "4e5 < |x| <= 1e22", Draw::magnitudes, 4e5, 1e22, true, 1.5, 304},
    {Function::sin, "1e22 < |x| <= largest", Draw::magnitudes, 1e22, std::numeric_limits<double>::max(), true, 1.5, 305},
    {Function::tan, "[-10, 10]", Draw::uniform, -10.0, 10.0, false, 3.0, 401},
    {Function::tan, "0 < |x| <= 10", Draw::magnitudes, smallestSubnormal, 10.0, true, 3.0, 402},
    {Function::tan, "[-4e5, 4e5]", Draw::uniform, -4e5, 4e5, false, 3.5, 403},
    {Function::tan, "4e5 < |x| <= 1e22", Draw::magnitudes, 4e5, 1e22, true, 3.5, 404},
    {Function::tan, "1e22 < |x| <= largest", Draw::magnitudes, 1e22, std::numeric_limits<double>::max(), true, 3.5, 405},
};

inline constexpr std::size_t inputsPerRange = 100000;

inline uint64_t bitsOf(double x) { return std::bit_cast<uint64_t>(x); }

// Reproducible everywhere: only the engine's words are used, no library distribution.
inline std::vector<double> drawInputs(const Range& range, std::size_t count = inputsPerRange)
{
    std::mt19937_64 random(range.seed);
    std::vector<double> inputs(count);
    for (double& x : inputs) {
        switch (range.draw) {
        case Draw::uniform: {
            const double unit = double(random() >> 11) * 0x1p-53; // [0, 1)
            x = range.low + (range.high - range.low) * unit;
            break;
        }
        case Draw::magnitudes: {
            const uint64_t low = bitsOf(range.low), high = bitsOf(range.high);
            x = std::bit_cast<double>(low + random() % (high - low + 1));
            if (range.bothSigns && (random() & 1))
                x = -x;
            break;
        }
        case Draw::subnormals: {
            const uint64_t mantissa = (random() & 0x000FFFFFFFFFFFFF) | 0x0008000000000000;
            x = std::bit_cast<double>(mantissa >> (random() % 52));
            break;
        }
        }
    }
    return inputs;
}

enum class Special { none, nan, plusInfinity, minusInfinity, plusZero };

inline constexpr double EXP_MAX = 0x1.62e42fefa39efp+9;  // the largest x with a finite exp(x)
inline constexpr double EXP_MIN = -0x1.74910d52d3051p+9; // the smallest x with a nonzero exp(x)

// The special value a function gives for x, if it is one.
inline Special specialOf(Function function, double x)
{
    if (std::isnan(x))
        return Special::nan;
    switch (function) {
    case Function::exp:
        return x > EXP_MAX ? Special::plusInfinity : x < EXP_MIN ? Special::plusZero : Special::none;
    case Function::log:
        if (std::signbit(x))
            return Special::nan;
        return x == 0 ? Special::minusInfinity : std::isinf(x) ? Special::plusInfinity : Special::none;
    case Function::sin:
    case Function::tan:
        return std::isinf(x) ? Special::nan : Special::none;
    }
    return Special::none;
}

inline bool isSpecialValue(Special special, double y)
{
    switch (special) {
    case Special::nan: return std::isnan(y);
    case Special::plusInfinity: return y == std::numeric_limits<double>::infinity();
    case Special::minusInfinity: return y == -std::numeric_limits<double>::infinity();
    case Special::plusZero: return bitsOf(y) == 0;
    case Special::none: break;
    }
    return false;
}

// Inputs of every special value of each function.
inline std::vector<double> specialInputs(Function function)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    const double nans[] = {std::bit_cast<double>(uint64_t(0x7FF8000000000000)), std::bit_cast<double>(uint64_t(0xFFF8000000000000)),
                           std::bit_cast<double>(uint64_t(0x7FF0000000000001)), std::bit_cast<double>(uint64_t(0xFFF4000000001234))};
    std::vector<double> inputs(std::begin(nans), std::end(nans));
    const auto add = [&](std::initializer_list<double> values) { inputs.insert(inputs.end(), values); };
    switch (function) {
    case Function::exp: add({inf, -inf, std::nextafter(EXP_MAX, inf), 710.0, 1e10, std::nextafter(EXP_MIN, -inf), -746.0, -1e10}); break;
    case Function::log: add({0.0, -0.0, -smallestSubnormal, -1.0, -1e300, -inf, inf}); break;
    case Function::sin:
    case Function::tan: add({inf, -inf}); break;
    }
    return inputs;
}

struct Input {
    double x;
    Special special;
    double hi;       // the double nearest to the exact value
    double rest;     // exact - hi, in ulps
    int ulpExponent; // ulp = 2^ulpExponent
};

// The inputs with their exact values: MPFR at 200 bits, correctly rounded.
inline std::vector<Input> exactValues(Function function, const std::vector<double>& xs)
{
    using MpfrFunction = int(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);
    MpfrFunction* const exact[] = {mpfr_exp, mpfr_log, mpfr_sin, mpfr_tan};
    mpfr_t x, y, rest;
    mpfr_inits2(200, x, y, rest, static_cast<mpfr_ptr>(nullptr));
    std::vector<Input> inputs;
    inputs.reserve(xs.size());
    for (const double value : xs) {
        Input input{value, specialOf(function, value), 0.0, 0.0, 0};
        if (input.special == Special::none) {
            mpfr_set_d(x, value, MPFR_RNDN);
            exact[static_cast<int>(function)](y, x, MPFR_RNDN);
            input.hi = mpfr_get_d(y, MPFR_RNDN);
            // mpfr_get_exp gives e with 2^(e-1) <= |y| < 2^e.
            input.ulpExponent = mpfr_zero_p(y) ? -1074 : std::max(int(mpfr_get_exp(y)) - 1, -1022) - 52;
            mpfr_sub_d(rest, y, input.hi, MPFR_RNDN);
            mpfr_mul_2si(rest, rest, -input.ulpExponent, MPFR_RNDN);
            input.rest = mpfr_get_d(rest, MPFR_RNDN);
        }
        inputs.push_back(input);
    }
    mpfr_clears(x, y, rest, static_cast<mpfr_ptr>(nullptr));
    return inputs;
}

inline std::vector<Input> exactValues(const Range& range) { return exactValues(range.function, drawInputs(range)); }

// The error of y against the exact value of an input, in ulps; infinite for a NaN or an infinity.
inline long double ulpsOff(const Input& input, double y)
{
    if (!std::isfinite(y))
        return std::numeric_limits<long double>::infinity();
    return std::fabs(std::ldexp(static_cast<long double>(y) - input.hi, -input.ulpExponent) - input.rest);
}

struct Measurement {
    std::size_t measured = 0;     // inputs with an ordinary result
    std::size_t special = 0;      // inputs with a special result
    std::size_t wrongSpecial = 0; // of those, how many did not give it
    double firstWrongSpecial = 0; // the first input that did not
    long double maxUlps = 0, sumUlps = 0;
    double worst = 0;             // an input with the largest error
    long double meanUlps() const { return measured ? sumUlps / measured : 0; }
};

// Runs the implementation on every input at once and measures its results; errors, if given,
// receives the error of each input (NaN for the special ones).
inline Measurement measure(const std::vector<Input>& inputs, MathFunction* implementation,
                           std::vector<double>* errors = nullptr)
{
    std::vector<double> xs(inputs.size()), ys(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i)
        xs[i] = inputs[i].x;
    implementation(xs.data(), ys.data(), xs.size());
    Measurement measurement;
    if (errors)
        errors->assign(inputs.size(), std::numeric_limits<double>::quiet_NaN());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Input& input = inputs[i];
        if (input.special != Special::none) {
            ++measurement.special;
            if (!isSpecialValue(input.special, ys[i]) && measurement.wrongSpecial++ == 0)
                measurement.firstWrongSpecial = input.x;
            continue;
        }
        const long double off = ulpsOff(input, ys[i]);
        ++measurement.measured;
        measurement.sumUlps += off;
        if (off > measurement.maxUlps || measurement.measured == 1) {
            measurement.maxUlps = off;
            measurement.worst = input.x;
        }
        if (errors)
            (*errors)[i] = static_cast<double>(off); // +inf past the largest double
    }
    return measurement;
}

} // namespace zevra::test::accuracy
