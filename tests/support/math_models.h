// SPDX-License-Identifier: BSD-3-Clause
// Independent models of exp, log, sin and tan, one element at a time, written with branches the
// way the algorithms are stated: the reference results, and those of each kernel's arithmetic,
// for comparing the library's lane arithmetic against. They share no code with math/, only its
// tables of constants and coefficients: what the models check is the arithmetic (the order of the
// steps, the clamps, the special values, which steps are fused), and the values of the tables are
// checked on their own against their decimal values (MathConstants in math_reference_test.cpp).
// What is written here are the facts of the binary64 format (the fields, the quiet bit) and the
// NaNs that the results are specified to be. Every operation is one rounded double operation
// unless the rules say that a step is fused, where it is std::fma (tests are built with
// -ffp-contract=off too).
#pragma once

#include <xmmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "math/constants.h"
#include "math/exp/exponential.h"
#include "math/large_reduction.h"
#include "math/log/logarithm.h"
#include "math/trigonometric.h"
#include "math/two_over_pi.h"

namespace zevra::test::models {

constexpr double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }
constexpr uint64_t toBits(double value) { return std::bit_cast<uint64_t>(value); }

using math::LN2, math::LN2_HI, math::LN2_LO, math::LN2_TAIL, math::SHIFT;
inline constexpr uint64_t QUIET_BIT = 0x0008000000000000;

// a * b + c, with one rounding where the step is fused and two where it is not.
inline double mulAdd(double a, double b, double c, bool fused) { return fused ? std::fma(a, b, c) : a * b + c; }

// How an implementation of exp computes, where it differs from the reference.
struct ExpRules {
    bool quietsNaNs = false;       // no NaN test: the arithmetic returns a NaN input with its quiet bit set
    bool overflowsAtMax = false;   // x >= EXP_MAX gives +inf (Nehalem), not only x > EXP_MAX
    bool fused = false;            // Bulldozer: the shifter, the reduction with LN2 and LN2_TAIL,
                                   // the Horner steps and the reconstruction fused
};

inline double exponential(double x, ExpRules rules)
{
    using math::exp::EXP_MAX, math::exp::EXP_MIN, math::exp::LOG2E, math::exp::coefficients; // E11 down to E2
    constexpr int32_t minScale = -1022 * (1 << 20);
    constexpr int32_t maxScale = 1023 * (1 << 20);
    constexpr uint32_t exponentBias = 0x3FF00000;
    const bool fused = rules.fused;

    if (x != x)
        return rules.quietsNaNs ? fromBits(toBits(x) | QUIET_BIT) : x;

    const double t = mulAdd(x, LOG2E, SHIFT, fused);

    const int32_t e = int32_t(uint32_t(toBits(t)) << 20);
    const int32_t e1 = e < minScale ? minScale : std::min(e, maxScale);
    const int32_t e2 = int32_t(uint32_t(e) - uint32_t(e1));
    const double s1 = fromBits(uint64_t(uint32_t(e1) + exponentBias) << 32);
    const double s2 = fromBits(uint64_t(uint32_t(e2) + exponentBias) << 32);

    const double k = t - SHIFT;
    double r;
    if (fused) {
        r = std::fma(k, -LN2, x);
        r = std::fma(k, -LN2_TAIL, r);
    } else {
        r = x - k * LN2_HI;
        r = r - k * LN2_LO;
    }

    double p = coefficients[0];
    for (int i = 1; i < int(std::size(coefficients)); ++i)
        p = mulAdd(p, r, coefficients[i], fused);
    p = p * r;
    p = mulAdd(p, r, r, fused);

    double y = mulAdd(p, s1, s1, fused);
    y = y * s2;

    if (rules.overflowsAtMax ? x >= EXP_MAX : x > EXP_MAX)
        y = std::numeric_limits<double>::infinity();
    if (x < EXP_MIN)
        y = 0.0;
    return y;
}

inline double exponential(double x) { return exponential(x, {}); }

// How an implementation of log computes, where it differs from the reference.
struct LogRules {
    enum Form {
        reference, // m >= SQRT2 halved; the sign bit tested first: every such input, NaNs included, gives 0xFFF8...
        formA,     // the kernels' one-element paths and Nehalem's blocks: m > SQRT2 halved; x = 0 gives -inf,
                   // then the sign bit QNAN, then +inf and NaNs of either sign themselves
        formB,     // the 4-lane main loops: as form A, but the sign bit gives 0xFFF8...
    };
    Form form = reference;
    bool fused = false; // Bulldozer: the Horner steps and the reconstruction fused, form A with
                        // LN2_TAIL and LN2, form B with LN2_LO and LN2_HI
};

inline double logarithm(double x, LogRules rules)
{
    constexpr uint64_t MANT_MASK = 0x000FFFFFFFFFFFFF;
    constexpr uint64_t ONE_BITS = 0x3FF0000000000000;
    constexpr double DEFAULT_NAN = fromBits(0xFFF8000000000000);
    constexpr double QNAN = fromBits(0x7FF8000000000000);
    using math::log::SQRT2, math::log::coefficients; // Q20 down to Q2
    const bool fused = rules.fused;
    const uint64_t X = toBits(x);

    if (rules.form == LogRules::reference) {
        if (X >> 63)
            return DEFAULT_NAN;
    } else {
        if (x != x)
            return x;
        if (x == 0.0 && !(X >> 63))
            return -std::numeric_limits<double>::infinity();
        if (X >> 63)
            return rules.form == LogRules::formA ? QNAN : DEFAULT_NAN;
    }
    if (x == 0.0)
        return -std::numeric_limits<double>::infinity();
    if (!(x < std::numeric_limits<double>::infinity()))
        return x;

    int e;
    uint64_t R;
    if (X < (uint64_t(1) << 52)) {
        const int c = std::countl_zero(X) - 11;
        e = -1022 - c;
        R = X << c;
    } else {
        e = int(X >> 52) - 1023;
        R = X;
    }

    double m = fromBits((R & MANT_MASK) | ONE_BITS);
    if (rules.form == LogRules::reference ? m >= SQRT2 : m > SQRT2) {
        m = m * 0.5;
        e = e + 1;
    }
    const double f = m - 1.0;

    double q = coefficients[0];
    for (int i = 1; i < int(std::size(coefficients)); ++i)
        q = mulAdd(q, f, coefficients[i], fused);
    q = q * f;
    q = mulAdd(q, f, f, fused);

    const double k = double(e);
    const bool roundedLn2 = fused && rules.form == LogRules::formA;
    double y = mulAdd(k, roundedLn2 ? LN2_TAIL : LN2_LO, q, fused);
    y = mulAdd(k, roundedLn2 ? LN2 : LN2_HI, y, fused);
    return y;
}

inline double logarithm(double x) { return logarithm(x, {}); }

struct Reduction {
    uint64_t quadrant;
    double r, z;
};

// The reduction of the arguments from large_reduction::THRESHOLD on, as math/large_reduction.cpp
// states it, in arithmetic of its own (32-bit limbs, the 2/pi bits read one by one, the rounding
// in integers, whatever the rounding mode): with x = m 2^e, B the 192 bits of 2/pi of weight
// 2^-(e-1) to 2^-(e+190) and P = m B modulo 2^192 (x 2/pi modulo 4 with 190 fraction bits), n is
// P rounded to an integer (up from a half), F = P - n 2^190, A the leading 128 bits of |F|, and
// r = A times pi/2 in 128 bits rounded once to a double. Only the constants are the library's
// (math/two_over_pi.h, which the test TwoOverPiTable checks against MPFR).

inline Reduction reduceLargeArgument(double x)
{
    namespace constants = zevra::math::large_reduction;
    // Numbers as arrays of 32-bit limbs, the least significant first; field(a, low) is the 32 bits
    // of weight 2^low to 2^(low + 31), zeros beyond either end.
    const auto field = [](const uint32_t* a, int limbs, int low) -> uint32_t {
        const int first = low >= 0 ? low / 32 : -((31 - low) / 32), shift = low - 32 * first;
        uint64_t pair = 0;
        for (int k = 0; k < 2; ++k)
            if (first + k >= 0 && first + k < limbs)
                pair |= uint64_t(a[first + k]) << (32 * k);
        return uint32_t(pair >> shift);
    };
    // 2/pi as the integer 2^1216 * 2/pi, truncated: the weight 2^-j of its bit j is 2^(1216 - j).
    static const std::array<uint32_t, 40> twoOverPi = [] {
        std::array<uint32_t, 40> limbs{};
        for (int i = 0; i < 20; ++i) {
            limbs[2 * (19 - i)] = uint32_t(constants::TWO_OVER_PI[i]);
            limbs[2 * (19 - i) + 1] = uint32_t(constants::TWO_OVER_PI[i] >> 32);
        }
        return limbs;
    }();
    const uint64_t X = toBits(x);
    const uint64_t m = (X & 0x000FFFFFFFFFFFFF) | uint64_t(1) << 52;
    const int e = int(X >> 52 & 0x7FF) - 1075;
    uint32_t window[6]; // bits e - 1 to e + 190 of 2/pi
    for (int k = 0; k < 6; ++k)
        window[k] = field(twoOverPi.data(), 40, 1216 - (e + 190) + 32 * k);

    uint32_t P[6] = {}; // m * window modulo 2^192
    const uint32_t mLimbs[2] = {uint32_t(m), uint32_t(m >> 32)};
    for (int i = 0; i < 2; ++i) {
        uint64_t carry = 0;
        for (int j = 0; i + j < 6; ++j) {
            const uint64_t sum = uint64_t(mLimbs[i]) * window[j] + P[i + j] + carry;
            P[i + j] = uint32_t(sum);
            carry = sum >> 32;
        }
    }
    uint64_t n = P[5] >> 30;
    P[5] &= 0x3FFFFFFF;
    bool negative = false;
    if (P[5] >> 29) { // a half or more: round up, |F| = 2^190 - F
        n = n + 1;
        negative = true;
        uint64_t borrow = 0;
        for (int i = 0; i < 6; ++i) {
            const uint64_t limit = i == 5 ? uint64_t(1) << 30 : 0, subtrahend = uint64_t(P[i]) + borrow;
            P[i] = uint32_t(limit - subtrahend);
            borrow = subtrahend > limit;
        }
    }
    int top = 191;
    while (top >= 0 && !(P[top / 32] >> (top % 32) & 1))
        --top;
    double r = 0.0;
    if (top >= 0) {
        uint32_t A[4]; // the leading 128 bits of |F|: A = |F| 2^(127 - top), truncated
        for (int k = 0; k < 4; ++k)
            A[k] = field(P, 6, top - 127 + 32 * k);
        const uint32_t piOverTwo[4] = {uint32_t(constants::PI_OVER_2_LOWER), uint32_t(constants::PI_OVER_2_LOWER >> 32),
                                       uint32_t(constants::PI_OVER_2_UPPER), uint32_t(constants::PI_OVER_2_UPPER >> 32)};
        uint32_t R[8] = {}; // A times pi/2 * 2^127
        for (int i = 0; i < 4; ++i) {
            uint64_t carry = 0;
            for (int j = 0; j < 4; ++j) {
                const uint64_t sum = uint64_t(A[i]) * piOverTwo[j] + R[i + j] + carry;
                R[i + j] = uint32_t(sum);
                carry = sum >> 32;
            }
            R[i + 4] = uint32_t(carry);
        }
        const int leading = (R[7] >> 31) ? 255 : 254;
        const int low = leading - 63; // the 64 leading bits of R, and below them the sticky bit
        const uint64_t leading64 = uint64_t(field(R, 8, low + 32)) << 32 | field(R, 8, low);
        bool sticky = (R[low / 32] & ((uint32_t(1) << (low % 32)) - 1)) != 0;
        for (int k = 0; k < low / 32; ++k)
            sticky = sticky || R[k] != 0;
        // Rounded to 53 bits, to nearest, ties to even, whatever the caller's rounding mode: the
        // sticky bit below the round bit stands for everything below the 64 bits. The significand
        // (2^53 after a carry) and the scaling are exact.
        const uint64_t bits64 = leading64 | uint64_t(sticky), dropped = bits64 & 0x7FF;
        const uint64_t significand = (bits64 >> 11) + (dropped > 0x400 || (dropped == 0x400 && (bits64 >> 11 & 1)));
        // |f| = |F| 2^-190, |F| = A 2^(top - 127), pi/2 = PI_OVER_2 2^-127.
        r = std::ldexp(double(significand), low + 11 + (top - 127) - 190 - 127);
    }
    const bool negativeX = X >> 63;
    return {negativeX ? (4 - n) & 3 : n & 3, negative != negativeX ? -r : r, 0.0};
}

// The three-part reduction: t = SHIFT + k (k the nearest integer to x 2/pi), r = x - k pi/2 with
// pi/2 in three parts, and the rounded second product k * P2.
struct ThreeParts {
    double t, r, p2;
};

inline ThreeParts reduceInThreeParts(double x)
{
    using math::trigonometric::P1, math::trigonometric::P2, math::trigonometric::P3, math::trigonometric::TWO_OVER_PI;
    double t = x * TWO_OVER_PI;
    t = t + SHIFT;
    const double k = t - SHIFT;
    const double r1 = x - k * P1;
    const double p2 = k * P2;
    const double p3 = k * P3;
    const double s = r1 + p2;
    const double e = s - r1;
    double c = p2 - e;
    c = c + p3;
    return {t, s + c, p2};
}

// Whether x is reduced as the large arguments are: from large_reduction::THRESHOLD on, and below it
// where the three-part reduction leaves r with a binary exponent e and its rounded second product
// p2 one of f with 2^e < 32 (2^f - 2^-25): e < f + 4 for f = -24, e < f + 5 from there up, and
// never for smaller p2 (k below 23255, and k = 0, where p2 is zero).
inline bool reducedExactly(double x)
{
    if (!std::isfinite(x))
        return false;
    if ((toBits(x) & ~toBits(-0.0)) >= math::large_reduction::THRESHOLD_BITS)
        return true;
    const ThreeParts three = reduceInThreeParts(x);
    const auto power = [](double v) { return v == 0 ? 0.0 : std::ldexp(1.0, std::ilogb(v)); };
    return power(three.r) < 32 * (power(three.p2) - 0x1p-25);
}

inline Reduction reduceQuarterPeriods(double x)
{
    if (reducedExactly(x)) {
        Reduction large = reduceLargeArgument(x);
        large.z = large.r * large.r;
        return large;
    }
    const ThreeParts three = reduceInThreeParts(x);
    return {toBits(three.t) & 3, three.r, three.r * three.r};
}

// The cosine and sine polynomials of the reduced argument; fused as the Bulldozer kernels fuse
// them, the coefficients written subtracted then entering negated.
inline double cosinePolynomial(double z, bool fused = false)
{
    using math::trigonometric::C1, math::trigonometric::C2, math::trigonometric::C3, math::trigonometric::C4,
        math::trigonometric::C5, math::trigonometric::C6;
    if (fused) {
        double v = std::fma(-C6, z, C5);
        v = std::fma(v, z, -C4);
        v = std::fma(v, z, C3);
        v = std::fma(v, z, -C2);
        v = std::fma(v, z, C1);
        v = std::fma(v, z, -0.5);
        return std::fma(v, z, 1.0);
    }
    double v = C5 - z * C6;
    v = v * z - C4;
    v = v * z + C3;
    v = v * z - C2;
    v = v * z + C1;
    v = v * z - 0.5;
    return v * z + 1.0;
}

inline double sinePolynomial(double z, double r, bool fused = false)
{
    using math::trigonometric::S1, math::trigonometric::S2, math::trigonometric::S3, math::trigonometric::S4,
        math::trigonometric::S5, math::trigonometric::S6;
    if (fused) {
        double v = std::fma(S6, z, -S5);
        v = std::fma(v, z, S4);
        v = std::fma(v, z, -S3);
        v = std::fma(v, z, S2);
        v = std::fma(v, z, -S1);
        v = v * z;
        return std::fma(v, r, r);
    }
    double v = z * S6 - S5;
    v = v * z + S4;
    v = v * z - S3;
    v = v * z + S2;
    v = v * z - S1;
    v = v * z;
    v = v * r;
    return v + r;
}

inline double flipSign(double v) { return fromBits(toBits(v) ^ 0x8000000000000000); }

// fused: the Bulldozer kernel's polynomials; the reduction is the reference's everywhere.
inline double sine(double x, bool fused)
{
    const Reduction reduced = reduceQuarterPeriods(x);
    const double v = (reduced.quadrant & 1) ? cosinePolynomial(reduced.z, fused) : sinePolynomial(reduced.z, reduced.r, fused);
    return (reduced.quadrant & 2) ? flipSign(v) : v;
}

inline double sine(double x) { return sine(x, false); }

inline double tangent(double x)
{
    const Reduction reduced = reduceQuarterPeriods(x);
    const double c = cosinePolynomial(reduced.z);
    const double s = sinePolynomial(reduced.z, reduced.r);
    return (reduced.quadrant & 1) ? flipSign(c / s) : s / c;
}

// The Bulldozer kernel's tangent: fused polynomials, c / (-s) or s / c by a reciprocal estimate of
// d's significand, three Newton steps, and the residual's correction. The estimate is this
// processor's RCPPS, as in the kernel.
inline double tangentByReciprocal(double x)
{
    constexpr uint64_t EXP_MASK = 0x7FF0000000000000, ONE_BITS = 0x3FF0000000000000;
    const Reduction reduced = reduceQuarterPeriods(x);
    const double c = cosinePolynomial(reduced.z, true);
    const double s = sinePolynomial(reduced.z, reduced.r, true);
    const bool odd = reduced.quadrant & 1;
    const double a = odd ? c : s; // c / (-s) in odd quadrants, s / c in even ones
    const double d = odd ? flipSign(s) : c;

    const uint64_t D = toBits(d);
    const double scale = fromBits((D & EXP_MASK) ^ EXP_MASK) * 0.5; // 2^(1023 - e)
    const double M = fromBits((D & ~EXP_MASK) | ONE_BITS);          // sign and significand, 1 <= |M| < 2
    double y = double(_mm_cvtss_f32(_mm_rcp_ps(_mm_set1_ps(float(M)))));
    for (int step = 0; step < 3; ++step) {
        const double error = std::fma(-y, M, 1.0);
        y = std::fma(y, error, y);
    }
    const double reciprocal = y * scale;
    const double q0 = a * reciprocal;
    const double residual = std::fma(-d, q0, a);
    return std::fma(residual, reciprocal, q0);
}

} // namespace zevra::test::models
