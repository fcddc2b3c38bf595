// SPDX-License-Identifier: BSD-3-Clause
// What sine and tangent share, on lanes: the reduction by multiples of pi/2 and the two
// polynomials of the reduced argument.
//
// The reduction is unfused in every implementation. In the polynomials mulAdd is the step that
// the fused kernels fuse (simd/scalar.h); the coefficients written subtracted are stored negated,
// which gives the same values since negation is exact and rounding symmetric.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/inline.h"
#include "math/constants.h"
#include "math/large_reduction.h"
#include "math/large_reduction_lanes.h"

namespace zevra::math::inline ZEVRA_TARGET {
namespace trigonometric {

inline constexpr double TWO_OVER_PI = fromBits(0x3FE45F306DC9C883);
// pi/2 = P1 - P2 - P3 in three parts; P1 has 35 significant bits, so k * P1 is exact while it is
// below 2^19, for every |k| <= 333772 (math/large_reduction.h).
inline constexpr double P1 = fromBits(0x3FF921FB54440000);
inline constexpr double P2 = fromBits(0xBD868C234C4C8000);
inline constexpr double P3 = fromBits(0x3B09D747F23E32ED);

inline constexpr double S1 = fromBits(0x3FC5555555555546);
inline constexpr double S2 = fromBits(0x3F8111111110F51E);
inline constexpr double S3 = fromBits(0x3F2A01A019BB92C0);
inline constexpr double S4 = fromBits(0x3EC71DE3535C8A8A);
inline constexpr double S5 = fromBits(0x3E5AE5E38936D046);
inline constexpr double S6 = fromBits(0x3DE5D8711D281543);
inline constexpr double C1 = fromBits(0x3FA555555555554B);
inline constexpr double C2 = fromBits(0x3F56C16C16C15038);
inline constexpr double C3 = fromBits(0x3EFA01A019C94874);
inline constexpr double C4 = fromBits(0x3E927E4F7F65104F);
inline constexpr double C5 = fromBits(0x3E21EE9DF6693F7E);
inline constexpr double C6 = fromBits(0x3DA8FA87EF79AE3F);

} // namespace trigonometric

template <class L>
struct QuarterPeriods {
    using D = typename L::D;

    // t = SHIFT + n, n the nearest integer to x 2/pi, which keeps n (so the quadrant, n modulo 4)
    // in its low bits; r = x - n pi/2, z = r^2: exact in its first product while |x| is below
    // large_reduction::THRESHOLD. With Reach::exact, the lanes at or above it and those nearer to
    // a multiple of pi/2 than r can tell then take t and r from the exact reduction of
    // math/large_reduction.cpp, and z from that r; with Reach::checked, the result is false if a
    // lane is that near (for the caller to compute the vectors again with Reach::exact); with
    // Reach::ordinary, no lane is (reach()).
    template <Reach reach, std::size_t N>
    ZEVRA_ALWAYS_INLINE static bool reduce(const D (&x)[N], D (&t)[N], D (&r)[N], D (&z)[N])
    {
        using namespace trigonometric;
        using large_reduction::NEAR_MULTIPLE, large_reduction::NEAR_MULTIPLE_FLOOR;
        // The test's constants, in registers for the block, only where it is made: a shared
        // constant is there whether it is used or not.
        [[maybe_unused]] D exponents, floor, factor;
        if constexpr (reach != Reach::ordinary) {
            exponents = shared<L, N>(L::constantBits(EXP_MASK));
            floor = shared<L, N>(L::constant(NEAR_MULTIPLE_FLOOR));
            factor = shared<L, N>(L::constant(NEAR_MULTIPLE));
        }
        typename L::Mask near{}, nearOf[N];
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            t[v] = L::add(L::mul(x[v], L::constant(TWO_OVER_PI)), L::constant(SHIFT));
            const D k = L::sub(t[v], L::constant(SHIFT));
            const D r1 = L::sub(x[v], L::mul(k, L::constant(P1)));
            const D p2 = L::mul(k, L::constant(P2));
            const D p3 = L::mul(k, L::constant(P3));
            // Compensated addition of the second part; it also turns -0 into +0.
            const D s = L::add(r1, p2);
            const D e = L::sub(s, r1);
            const D c = L::add(L::sub(p2, e), p3);
            r[v] = L::add(s, c);
            z[v] = L::mul(r[v], r[v]);
            if constexpr (reach != Reach::ordinary) {
                // Too near a multiple of pi/2 for the rounding of p2 = n P2 (math/large_reduction.h):
                // the exponent fields compared as doubles, 2^e for each, 0 for zeros and +inf for
                // infinities and NaNs, so that no operation meets a NaN and raises a flag.
                const D bound = L::mul(L::sub(L::bitAnd(p2, exponents), floor), factor);
                const typename L::Mask nearer = L::less(L::bitAnd(r[v], exponents), bound);
                near = v == 0 ? nearer : L::either(near, nearer);
                nearOf[v] = nearer;
            }
        }
        if constexpr (reach == Reach::exact)
            reduceLarge(x, nearOf, t, r, z);
        if constexpr (reach == Reach::checked)
            return !L::anyOf(near);
        return true;
    }

    // What the vectors need: Reach::exact if they may hold an argument at or above
    // large_reduction::THRESHOLD (they do, or hold infinities or NaNs; never for arguments below
    // 2^17), Reach::checked if they may hold one near a multiple of pi/2 (never below
    // large_reduction::NEAR_MULTIPLE_SCREEN), Reach::ordinary if neither. Only exponent fields are
    // compared, so that NaNs become infinities and neither the maximum nor the comparisons raise a
    // flag for a quiet NaN.
    //
    // This is all that a block of ordinary arguments pays for the others, in every kernel: two
    // vectors' upper halves are gathered into one register of floats, whose exponent fields hold
    // the leading 8 bits of the doubles', so that one AND and one maximum serve two vectors. One
    // element at a time, the double's own exponent field.
    template <std::size_t N>
    ZEVRA_ALWAYS_INLINE static Reach reach(const D (&x)[N])
    {
        if constexpr (L::lanes == 1 || N == 1) {
            const D exponents = shared<L, N>(L::constantBits(EXP_MASK));
            D largest = L::bitAnd(x[0], exponents);
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 1; v < N; ++v)
                largest = L::max(largest, L::bitAnd(x[v], exponents));
            if (!L::anyOf(L::greaterEqual(largest, L::constant(large_reduction::NEAR_MULTIPLE_SCREEN))))
                return Reach::ordinary;
            return L::anyOf(L::greaterEqual(largest, L::constant(large_reduction::SCREEN))) ? Reach::exact : Reach::checked;
        } else {
            using F = typename L::F;
            const F exponents = shared<L, N>(L::floatBits(FLOAT_EXPONENT_FIELD));
            F largest = L::bitAnd(L::upperHalves(x[0], x[1 % N]), exponents);
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 2; v < N; v += 2)
                largest = L::max(largest, L::bitAnd(L::upperHalves(x[v], x[(v + 1) % N]), exponents));
            if (!L::anyOf(L::greaterEqual(largest, L::floatBits(NEAR_MULTIPLE_SCREEN_OF_UPPER_HALVES))))
                return Reach::ordinary;
            return L::anyOf(L::greaterEqual(largest, L::floatBits(SCREEN_OF_UPPER_HALVES))) ? Reach::exact : Reach::checked;
        }
    }

    // t of the reduction, and the cosine and the sine polynomial of every vector. t and r wait in
    // memory while the polynomials run. With Reach::checked, false (and nothing more computed) if
    // a lane is too near a multiple of pi/2 for the three-part reduction.
    template <Reach reach, std::size_t N>
    ZEVRA_ALWAYS_INLINE static bool evaluate(const D (&x)[N], D (&t)[N], D (&c)[N], D (&s)[N])
    {
        D r[N], z[N];
        if (!reduce<reach>(x, t, r, z)) [[unlikely]]
            return false;
        Parked<L, N> parkedT, parkedR;
        if constexpr (N > 1) {
            parkedT.park(t);
            parkedR.park(r);
        }
        polynomials(z, c, s);
        if constexpr (N > 1)
            parkedR.unpark(r);
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            s[v] = L::mul(s[v], z[v]);
            s[v] = L::mulAdd(s[v], r[v], r[v]);
        }
        if constexpr (N > 1)
            parkedT.unpark(t);
        return true;
    }

    // Both polynomials but the sine's last two steps, which take r.
    template <std::size_t N>
    ZEVRA_ALWAYS_INLINE static void polynomials(const D (&z)[N], D (&c)[N], D (&s)[N])
    {
        using namespace trigonometric;
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            c[v] = L::mulAdd(z[v], L::constant(-C6), L::constant(C5)); // C5 - z C6
            s[v] = L::mulAdd(z[v], L::constant(S6), L::constant(-S5)); // z S6 - S5
        }
        hornerStep<L>(c, z, -C4);
        hornerStep<L>(s, z, S4);
        hornerStep<L>(c, z, C3);
        hornerStep<L>(s, z, -S3);
        hornerStep<L>(c, z, -C2);
        hornerStep<L>(s, z, S2);
        hornerStep<L>(c, z, C1);
        hornerStep<L>(s, z, -S1);
        hornerStep<L>(c, z, -HALF);
        hornerStep<L>(c, z, ONE);
    }

private:
    // In a double's upper half read as a float, the float's exponent field holds the leading 8
    // bits of the double's. 8.0f has them 0x82, which the doubles from 2^17 to 2^25 have
    // (exponent fields 0x410 to 0x417): every argument from 2^19 up reaches it, none below 2^17.
    static constexpr uint32_t FLOAT_EXPONENT_FIELD = 0x7F800000;
    static constexpr uint32_t SCREEN_OF_UPPER_HALVES = 0x41000000; // 8.0f
    // 4.0f has 0x81, which the doubles from 2^9 to 2^16 have: every argument from 2^9 up reaches
    // it, none below.
    static constexpr uint32_t NEAR_MULTIPLE_SCREEN_OF_UPPER_HALVES = 0x40800000;
    static_assert(large_reduction::NEAR_MULTIPLE_SCREEN == 0x1p9);

    // In the lanes where the lanes type can (math/large_reduction_lanes.h), the arguments of the
    // block at or above large_reduction::THRESHOLD or near a multiple of pi/2 (near, as reduce()
    // found it) packed into whole vectors; else element by element in scalar code, which finds the
    // near ones again from t and r.
    template <std::size_t N>
    ZEVRA_ALWAYS_INLINE static void reduceLarge(const D (&x)[N], [[maybe_unused]] const typename L::Mask (&near)[N], D (&t)[N], D (&r)[N], D (&z)[N])
    {
        if constexpr (ReducesInLanes<L>) {
            const D threshold = L::constant(large_reduction::THRESHOLD), infinity = L::constantBits(EXP_MASK);
            typename L::Mask large[N];
            std::size_t vectors = 0, last = 0; // that hold a large argument; the last of them
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 0; v < N; ++v) {
                // No comparison meets a NaN (clang may make a quiet comparison a signalling one):
                // the exponent field makes it +inf, and the magnitude compared is 0 where it is.
                const typename L::Mask isFinite = L::less(L::bitAnd(x[v], L::constantBits(EXP_MASK)), infinity);
                const D magnitude = L::select(isFinite, L::andNot(L::constantBits(SIGN_BIT), x[v]), L::constant(0.0));
                large[v] = L::both(isFinite, L::either(L::greaterEqual(magnitude, threshold), near[v]));
                if (L::anyOf(large[v]))
                    ++vectors, last = v;
            }
            if (vectors == 0)
                return;
            if (vectors == 1) {
                ZEVRA_EACH_REGISTER
                for (std::size_t v = 0; v < N; ++v)
                    if (v == last) {
                        reduceInLanes<L>(large[v], x[v], t[v], r[v]);
                        z[v] = L::mul(r[v], r[v]);
                    }
                return;
            }
            static_assert(N <= MOST_BLOCK_VECTORS);
            unsigned bits[N];
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 0; v < N; ++v)
                bits[v] = L::maskBits(large[v]);
            reduceInLanes<L>(bits, x, t, r, N);
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 0; v < N; ++v)
                z[v] = L::mul(r[v], r[v]);
            return;
        }
        constexpr std::size_t lanes = N * L::lanes;
        alignas(64) double xs[lanes], ts[lanes], rs[lanes];
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            L::storeAligned(xs + v * L::lanes, x[v]);
            L::storeAligned(ts + v * L::lanes, t[v]);
            L::storeAligned(rs + v * L::lanes, r[v]);
        }
        large_reduction::reduceLanes(xs, ts, rs, lanes);
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            t[v] = L::loadAligned(ts + v * L::lanes);
            r[v] = L::loadAligned(rs + v * L::lanes);
            z[v] = L::mul(r[v], r[v]);
        }
    }
};

} // namespace zevra::math::inline ZEVRA_TARGET
