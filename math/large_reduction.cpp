// SPDX-License-Identifier: BSD-3-Clause
// x - n pi/2 exactly, for large x and for the x nearest to a multiple of pi/2, after Payne and
// Hanek: only a window of the bits of 2/pi contributes to x * 2/pi modulo 4, and the window's
// product with x's significand is an exact integer product. Integer arithmetic throughout, so
// that every processor gives the same bits and the caller's floating-point environment neither
// changes them nor sees a flag. (Which lanes below THRESHOLD it reduces is decided by the lanes'
// own test, in the same floating-point operations.)
//
// With x = m 2^e (m the 53-bit significand, e = biased exponent - 1075) and 2/pi = sum of b_j 2^-j:
// - the bits of weight 2^-(e - 2) and above give m 2^e b_j 2^-j multiples of 4, which drop out;
// - the window: the 192 bits b_(e-1) ... b_(e+190) as an integer B, whose product m B, taken
//   modulo 2^192, is x * 2/pi modulo 4 in fixed point with 190 fraction bits;
// - the bits below the window add less than m 2^-190 < 2^-137 to it.
// Rounded to the nearest integer n, the fraction f = x * 2/pi - n has |f| <= 1/2 and, for every
// double, |f| >= 2^CLOSEST_APPROACH_EXPONENT = 2^-62 (tools/zevra-two-over-pi.cpp), so the 2^-137
// leave its leading 75 bits right. The leading 128 bits of |f| times pi/2 in 128 bits make |r|
// with a relative error below 2^-75, rounded once to the nearest double: |r| is within
// 0.5 + 2^-22 units in the last place of x - n pi/2.
#include "math/large_reduction.h"

#include <bit>
#include <cstddef>
#include <cstdint>

#include "math/trigonometric.h"
#include "math/two_over_pi.h"

namespace zevra::math::large_reduction {
namespace {

using u128 = unsigned __int128;

constexpr int SIGNIFICAND_BITS = 53;
constexpr int FRACTION_BITS = 190; // of the window's product, below its two bits of quadrant
static_assert(SIGNIFICAND_BITS - FRACTION_BITS - CLOSEST_APPROACH_EXPONENT <= -64,
              "the window's truncation must leave at least 64 bits of the smallest fraction right");

// 192-bit integers, word 0 the least significant.
struct U192 {
    uint64_t w[3];
};

// The 192 bits of 2/pi from bit `first`, counted from the top of TWO_OVER_PI[0].
U192 window(int first)
{
    const int word = first / 64, shift = first % 64;
    U192 b;
    for (int i = 0; i < 3; ++i) {
        const uint64_t high = TWO_OVER_PI[word + i], low = TWO_OVER_PI[word + i + 1];
        b.w[2 - i] = shift == 0 ? high : high << shift | low >> (64 - shift);
    }
    return b;
}

// m B modulo 2^192.
U192 product(uint64_t m, const U192& b)
{
    const u128 p0 = u128(m) * b.w[0], p1 = u128(m) * b.w[1], p2 = u128(m) * b.w[2];
    const u128 middle = (p0 >> 64) + uint64_t(p1);
    return {{uint64_t(p0), uint64_t(middle), uint64_t(middle >> 64) + uint64_t(p1 >> 64) + uint64_t(p2)}};
}

U192 negated(const U192& a)
{
    U192 n;
    uint64_t carry = 1;
    for (int i = 0; i < 3; ++i) {
        n.w[i] = ~a.w[i] + carry;
        carry = carry && n.w[i] == 0;
    }
    return n;
}

// a shifted left by 0 <= count < 192 bits.
U192 shiftedLeft(const U192& a, int count)
{
    const int words = count / 64, bits = count % 64;
    U192 s{{0, 0, 0}};
    for (int i = 2; i >= words; --i) {
        const uint64_t from = a.w[i - words], below = i - words > 0 ? a.w[i - words - 1] : 0;
        s.w[i] = bits == 0 ? from : from << bits | below >> (64 - bits);
    }
    return s;
}

int leadingZeros(const U192& a)
{
    if (a.w[2] != 0)
        return std::countl_zero(a.w[2]);
    if (a.w[1] != 0)
        return 64 + std::countl_zero(a.w[1]);
    return 128 + std::countl_zero(a.w[0]);
}

// The double nearest to the 256-bit integer (r3 r2 r1 r0) times 2^scale, ties to even, with the
// sign bit `sign`; r3's top bit or the one below it is set, and the result is a normal number.
double rounded(uint64_t r3, uint64_t r2, uint64_t r1, uint64_t r0, int scale, uint64_t sign)
{
    int top = 255;
    if (r3 >> 63 == 0) { // the leading bit at 254: everything one place up
        r3 = r3 << 1 | r2 >> 63;
        r2 <<= 1;
        top = 254;
    }
    uint64_t significand = r3 >> 11;
    const uint64_t half = uint64_t(1) << 10, below = r3 & ((half << 1) - 1);
    const bool sticky = r2 != 0 || r1 != 0 || r0 != 0;
    if (below > half || (below == half && (sticky || (significand & 1))))
        ++significand; // a carry out of the significand raises the exponent below, as it should
    const int exponent = top + scale;
    return std::bit_cast<double>(sign | ((uint64_t(1023 + exponent) << 52) + significand - (uint64_t(1) << 52)));
}

struct Reduced {
    uint64_t quadrant; // n modulo 4
    double r;
};

Reduced reduce(double x)
{
    const uint64_t bits = std::bit_cast<uint64_t>(x);
    const uint64_t m = (bits & 0x000FFFFFFFFFFFFF) | uint64_t(1) << 52;
    const int e = int(bits >> 52 & 0x7FF) - 1075;

    // Bit b_j of 2/pi is bit j + 63 from the top of the table, whose first word is zero: the
    // window starts at b_(e-1), at 9 or more for e >= -53 (|x| >= 2^-1, below every argument
    // reduced here).
    U192 p = product(m, window(e - 1 + 63));
    // Plus a half: the two bits above the fraction are then n modulo 4, n the nearest integer,
    // and the fraction less a half is f, in [-1/2, 1/2), as a signed 192-bit integer.
    p.w[2] += uint64_t(1) << 61;
    const uint64_t n = p.w[2] >> 62;
    p.w[2] = uint64_t(int64_t(p.w[2] & ((uint64_t(1) << 62) - 1)) - (int64_t(1) << 61));
    const bool negative = int64_t(p.w[2]) < 0;
    if (negative)
        p = negated(p);
    // sin and tan are odd: for a negative x, -n and -r.
    const bool negativeX = bits >> 63 != 0;
    const uint64_t sign = negative != negativeX ? SIGN_BIT : 0;

    double r = std::bit_cast<double>(sign);
    if (p.w[2] != 0 || p.w[1] != 0 || p.w[0] != 0) {
        // |f| = a 2^-190; its leading 128 bits A, so that |f| = A 2^(-126 - zeros) but for the
        // bits below A, times pi/2 = PI_OVER_2 2^-127.
        const int zeros = leadingZeros(p);
        const U192 a = shiftedLeft(p, zeros);
        const uint64_t a1 = a.w[2], a0 = a.w[1];
        const u128 ll = u128(a0) * PI_OVER_2_LOWER, lh = u128(a0) * PI_OVER_2_UPPER;
        const u128 hl = u128(a1) * PI_OVER_2_LOWER, hh = u128(a1) * PI_OVER_2_UPPER;
        const u128 second = (ll >> 64) + uint64_t(lh) + uint64_t(hl);
        const u128 third = (second >> 64) + (lh >> 64) + (hl >> 64) + uint64_t(hh);
        const uint64_t fourth = uint64_t(third >> 64) + uint64_t(hh >> 64);
        r = rounded(fourth, uint64_t(third), uint64_t(second), uint64_t(ll), -253 - zeros, sign);
    }
    return {negativeX ? (4 - n) & 3 : n, r};
}

// Whether the three-part reduction's r, from t = SHIFT + n, is nearer to a multiple of pi/2 than it
// can tell, as the lanes test it (math/trigonometric.h).
bool nearMultiple(double t, double r)
{
    const double p2 = (t - SHIFT) * trigonometric::P2;
    const auto exponentField = [](double v) { return std::bit_cast<double>(std::bit_cast<uint64_t>(v) & EXP_MASK); };
    return exponentField(r) < (exponentField(p2) - NEAR_MULTIPLE_FLOOR) * NEAR_MULTIPLE;
}

} // namespace

void reduceLanes(const double* x, double* t, double* r, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const uint64_t a = std::bit_cast<uint64_t>(x[i]) & ~SIGN_BIT;
        if (a >= EXP_MASK || (a < THRESHOLD_BITS && !nearMultiple(t[i], r[i]))) // infinite or NaN, or reduced well
            continue;
        const Reduced reduced = reduce(x[i]);
        t[i] = std::bit_cast<double>(std::bit_cast<uint64_t>(SHIFT) + reduced.quadrant);
        r[i] = reduced.r;
    }
}

} // namespace zevra::math::large_reduction
