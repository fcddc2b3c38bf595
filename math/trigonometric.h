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
    // large_reduction::THRESHOLD. With large, the lanes at or above it then take t and r from
    // the exact reduction of math/large_reduction.cpp, and z from that r.
    template <bool large, std::size_t N>
    ZEVRA_ALWAYS_INLINE static void reduce(const D (&x)[N], D (&t)[N], D (&r)[N], D (&z)[N])
    {
        using namespace trigonometric;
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
        }
        if constexpr (large)
            reduceLarge(x, t, r, z);
    }

    // Whether the vectors may hold an argument at or above large_reduction::THRESHOLD: true if
    // they do, and for infinities and NaNs, but never for arguments below 2^17. Only exponent
    // fields are compared, so that NaNs become infinities and neither the maximum nor the
    // comparison raises a flag for a quiet NaN.
    //
    // This is all that a block of ordinary arguments pays for the large ones, in every kernel: two
    // vectors' upper halves are gathered into one register of floats, whose exponent fields hold
    // the leading 8 bits of the doubles', so that one AND and one maximum serve two vectors. One
    // element at a time, the double's own exponent field.
    template <std::size_t N>
    ZEVRA_ALWAYS_INLINE static bool anyLarge(const D (&x)[N])
    {
        if constexpr (L::lanes == 1 || N == 1) {
            const D exponents = shared<L, N>(L::constantBits(EXP_MASK));
            D largest = L::bitAnd(x[0], exponents);
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 1; v < N; ++v)
                largest = L::max(largest, L::bitAnd(x[v], exponents));
            return L::anyOf(L::greaterEqual(largest, L::constant(large_reduction::SCREEN)));
        } else {
            using F = typename L::F;
            const F exponents = shared<L, N>(L::floatBits(FLOAT_EXPONENT_FIELD));
            F largest = L::bitAnd(L::upperHalves(x[0], x[1 % N]), exponents);
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 2; v < N; v += 2)
                largest = L::max(largest, L::bitAnd(L::upperHalves(x[v], x[(v + 1) % N]), exponents));
            return L::anyOf(L::greaterEqual(largest, L::floatBits(SCREEN_OF_UPPER_HALVES)));
        }
    }

    // t of the reduction, and the cosine and the sine polynomial of every vector. t and r wait in
    // memory while the polynomials run.
    template <bool large, std::size_t N>
    ZEVRA_ALWAYS_INLINE static void evaluate(const D (&x)[N], D (&t)[N], D (&c)[N], D (&s)[N])
    {
        D r[N], z[N];
        reduce<large>(x, t, r, z);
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

    template <std::size_t N>
    ZEVRA_ALWAYS_INLINE static void reduceLarge(const D (&x)[N], D (&t)[N], D (&r)[N], D (&z)[N])
    {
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
