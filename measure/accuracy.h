// SPDX-License-Identifier: BSD-3-Clause
// The accuracy of the Math functions measured against MPFR: the exact values and the error of an
// implementation in ulps, on the ranges of math/functions.h. The accuracy test asserts the bounds
// with it and zevra-accuracy writes its table and plot from it, so both measure the same way.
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
// results); computed in long double, so that the huge errors of sin and tan far beyond their
// ranges do not overflow.
//
// Inputs whose result is specified as a special value (math/functions.h: exp's +inf above the
// overflow threshold and +0 below the underflow threshold, log's -inf at +0 and NaN below, NaN
// from NaN and from the infinities of sin and tan) are not measured but counted apart, and
// checked to be that value.
#pragma once

#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "measure/math_functions.h"

namespace zevra::measure::accuracy {

inline constexpr std::size_t inputsPerRange = 100000;

// Reproducible everywhere: only the engine's words are used, no library distribution.
inline std::vector<double> drawInputs(const Range& range, std::size_t count = inputsPerRange)
{
    std::mt19937_64 random(range.seed);
    std::vector<double> inputs(count);
    for (double& x : inputs)
        x = drawInput(range.draw, range.low, range.high, random);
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
#define ZEVRA_MPFR(exportName, name, ...) mpfr_##name,
    MpfrFunction* const exact[] = {ZEVRA_MATH_FUNCTIONS(ZEVRA_MPFR)};
#undef ZEVRA_MPFR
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

} // namespace zevra::measure::accuracy
