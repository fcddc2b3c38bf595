// SPDX-License-Identifier: BSD-3-Clause
// The exact reduction of math/large_reduction.cpp in the integer lanes of AVX2 and AVX-512, for
// the lanes that need it, with the same bits: the same window of 2/pi, the same products taken
// modulo the same powers of two, the same rounding to the nearest double, only in 32-bit pieces
// that the lanes multiply (VPMULUDQ, 32 by 32 to 64 bits) and whose carries they add up, instead
// of the scalar code's 64-bit words, 128-bit products and branches. The scalar code is the model
// (tests/large_reduction_test.cpp checks the two against each other) and stays for the lanes
// types without these operations.
//
// The numbers are held as pieces of 32 bits, each in a 64-bit lane, piece 0 the least
// significant: a product of two pieces has 64 bits, and a column of the schoolbook product adds
// up at most eight such halves, so no sum loses a carry before the carries are passed up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/inline.h"
#include "math/constants.h"
#include "math/large_reduction.h"
#include "math/two_over_pi.h"

namespace zevra::math::inline ZEVRA_TARGET {

// The lanes types that have the operations of the reduction in lanes.
template <class L>
concept ReducesInLanes = requires(typename L::I a) {
    L::mulLow32(a, a);
    L::shiftLeftBy(a, a);
    L::shiftRightBy(a, a);
    L::gather(large_reduction::TWO_OVER_PI, a);
    L::maskBits(typename L::Mask{});
};

template <class L>
struct ExactReductionInLanes {
    using D = typename L::D;
    using I = typename L::I;

    // For every lane of x finite and at least 2^-1 in magnitude (any other x must not be given:
    // the caller puts THRESHOLD in its place), t = SHIFT + (n modulo 4) and r as reduce() of
    // math/large_reduction.cpp makes them.
    ZEVRA_ALWAYS_INLINE static void reduce(D x, D& t, D& r)
    {
        const I bits = L::bits(x);
        const I m = L::bitOr(L::bitAnd(bits, L::integer(0x000FFFFFFFFFFFFF)), L::integer(uint64_t(1) << 52));
        // The window starts at bit e - 1 + 63 of the table, e = biased exponent - 1075.
        const I first = L::sub64(L::bitAnd(L::template shiftRight<52>(bits), L::integer(0x7FF)), L::integer(1075 - 62));
        const I word = L::template shiftRight<6>(first), shift = L::bitAnd(first, L::integer(63));
        const I back = L::sub64(L::integer(64), shift); // 64 for shift 0, which shifts everything out
        I table[4];
        ZEVRA_EACH_REGISTER
        for (int i = 0; i < 4; ++i)
            table[i] = L::gather(large_reduction::TWO_OVER_PI, L::add64(word, L::integer(uint64_t(i))));
        I window[6]; // the 192 bits B in pieces
        ZEVRA_EACH_REGISTER
        for (int i = 0; i < 3; ++i) {
            const I w = L::bitOr(L::shiftLeftBy(table[i], shift), L::shiftRightBy(table[i + 1], back));
            window[5 - 2 * i] = L::template shiftRight<32>(w);
            window[4 - 2 * i] = low(w);
        }

        // p = m B modulo 2^192.
        const I mPieces[2] = {low(m), L::template shiftRight<32>(m)};
        I p[6];
        product<2, 6, 6>(mPieces, window, p);

        // Plus a half: the top two bits are n modulo 4; the 190 below, less a half, the fraction f.
        p[5] = low(L::add64(p[5], L::integer(uint64_t(1) << 29)));
        const I n = L::template shiftRight<30>(p[5]);
        p[5] = L::bitAnd(p[5], L::integer(0x3FFFFFFF));
        // f < 0 where the bit of the half is clear: |f| = 2^189 - A = (A's 190 bits inverted) + 1
        // - 2^189; else |f| = A - 2^189.
        const I negative = L::bitXor(L::bitAnd(L::template shiftRight<29>(p[5]), L::integer(1)), L::integer(1));
        const I invert = L::sub64(L::integer(0), negative); // every bit where negative
        ZEVRA_EACH_REGISTER
        for (int i = 0; i < 6; ++i)
            p[i] = L::bitXor(p[i], L::bitAnd(invert, L::integer(i == 5 ? 0x3FFFFFFF : 0xFFFFFFFF)));
        p[0] = L::add64(p[0], negative);
        carry<6>(p);
        p[5] = L::sub64(p[5], L::integer(uint64_t(1) << 29));

        const I negativeX = L::template shiftRight<63>(bits);
        const I sign = L::template shiftLeft<63>(L::bitXor(negative, negativeX));
        // n, or -n for a negative x, modulo 4.
        const I quadrant = L::bitAnd(L::add64(L::bitXor(n, L::sub64(L::integer(0), negativeX)), negativeX), L::integer(3));
        t = L::fromBits(L::add64(L::bits(L::constant(SHIFT)), quadrant));

        // |f| >= 2^-62 (math/two_over_pi.h), so its leading bit is in the top word, 2 to 63 places
        // down: the leading 128 bits A = a1 a0 of |f| 2^zeros.
        const I w2 = joined(p[5], p[4]), w1 = joined(p[3], p[2]), w0 = joined(p[1], p[0]);
        const I zeros = leadingZeros(w2);
        const I rest = L::sub64(L::integer(64), zeros);
        const I a1 = L::bitOr(L::shiftLeftBy(w2, zeros), L::shiftRightBy(w1, rest));
        const I a0 = L::bitOr(L::shiftLeftBy(w1, zeros), L::shiftRightBy(w0, rest));

        // A times pi/2 in 128 bits, all 256 bits of it.
        const I aPieces[4] = {low(a0), L::template shiftRight<32>(a0), low(a1), L::template shiftRight<32>(a1)};
        using large_reduction::PI_OVER_2_LOWER, large_reduction::PI_OVER_2_UPPER;
        const I piPieces[4] = {L::integer(PI_OVER_2_LOWER & 0xFFFFFFFF), L::integer(PI_OVER_2_LOWER >> 32),
                               L::integer(PI_OVER_2_UPPER & 0xFFFFFFFF), L::integer(PI_OVER_2_UPPER >> 32)};
        I q[8];
        product<4, 4, 8>(aPieces, piPieces, q);
        I r3 = joined(q[7], q[6]), r2 = joined(q[5], q[4]);
        const I lower = L::bitOr(joined(q[3], q[2]), joined(q[1], q[0]));

        // Rounded to the nearest double, ties to even: the leading bit at 255 or, one place up
        // first, at 254.
        const I top = L::template shiftRight<63>(r3);
        const I up = L::bitXor(top, L::integer(1));
        r3 = L::bitOr(L::shiftLeftBy(r3, up), L::bitAnd(L::template shiftRight<63>(r2), up));
        r2 = L::shiftLeftBy(r2, up);
        I significand = L::template shiftRight<11>(r3);
        const I below = L::bitAnd(r3, L::integer(0x7FF));
        const I sticky = nonZero(L::bitOr(r2, lower));
        // Up where below > 2^10, or below = 2^10 and the bits beyond or the significand's last are
        // set: where below + (sticky | last) > 2^10.
        const I odd = L::bitOr(sticky, L::bitAnd(significand, L::integer(1)));
        significand = L::add64(significand, L::template shiftRight<11>(L::add64(L::add64(below, odd), L::integer(1023))));
        // The exponent 254 + top - 253 - zeros, biased by 1023, in the field, less the significand's
        // leading bit, which the sum brings back (with a carry out of the significand too).
        const I exponent = L::sub64(L::add64(top, L::integer(1023 + 1)), zeros);
        const I magnitude = L::add64(L::template shiftLeft<52>(exponent), L::sub64(significand, L::integer(uint64_t(1) << 52)));
        r = L::fromBits(L::bitOr(sign, magnitude));
    }

private:
    ZEVRA_ALWAYS_INLINE static I low(I v) { return L::bitAnd(v, L::integer(0xFFFFFFFF)); }
    ZEVRA_ALWAYS_INLINE static I joined(I high, I lowPiece) { return L::bitOr(L::template shiftLeft<32>(high), lowPiece); }

    // 1 where v is not zero, else 0.
    ZEVRA_ALWAYS_INLINE static I nonZero(I v) { return L::template shiftRight<63>(L::bitOr(v, L::sub64(L::integer(0), v))); }

    // Each piece below 2^32 again, its carry added to the next; the last one's dropped above 2^32.
    template <int n>
    ZEVRA_ALWAYS_INLINE static void carry(I (&v)[n])
    {
        ZEVRA_EACH_REGISTER
        for (int i = 0; i + 1 < n; ++i) {
            v[i + 1] = L::add64(v[i + 1], L::template shiftRight<32>(v[i]));
            v[i] = low(v[i]);
        }
        v[n - 1] = low(v[n - 1]);
    }

    // The pieces of a b below 2^(32 c), a of na pieces and b of nb.
    template <int na, int nb, int c>
    ZEVRA_ALWAYS_INLINE static void product(const I (&a)[na], const I (&b)[nb], I (&columns)[c])
    {
        ZEVRA_EACH_REGISTER
        for (int k = 0; k < c; ++k)
            columns[k] = L::integer(0);
        ZEVRA_EACH_REGISTER
        for (int i = 0; i < na; ++i) {
            ZEVRA_EACH_REGISTER
            for (int j = 0; j < nb; ++j) {
                if (i + j >= c)
                    continue;
                const I piece = L::mulLow32(a[i], b[j]);
                columns[i + j] = L::add64(columns[i + j], low(piece));
                if (i + j + 1 < c)
                    columns[i + j + 1] = L::add64(columns[i + j + 1], L::template shiftRight<32>(piece));
            }
        }
        carry<c>(columns);
    }

    // The leading zeros of w, 1 <= w < 2^62: each half made a double exactly (2^52 + h - 2^52,
    // no rounding in any mode) and its exponent field read, without the sign, which a half of 0
    // sets when rounding downwards (2^52 - 2^52 is -0 there); the upper half's, if it has a bit,
    // is the larger once 32 is added.
    ZEVRA_ALWAYS_INLINE static I leadingZeros(I w)
    {
        const D two52 = L::constant(0x1p52);
        const D upper = L::sub(L::fromBits(L::bitOr(L::template shiftRight<32>(w), L::bits(two52))), two52);
        const D lowerHalf = L::sub(L::fromBits(L::bitOr(low(w), L::bits(two52))), two52);
        const I fieldUpper = L::add64(L::template shiftRight<52>(L::bits(L::andNot(L::constantBits(SIGN_BIT), upper))), L::integer(32));
        const I fieldLower = L::template shiftRight<52>(L::bits(L::andNot(L::constantBits(SIGN_BIT), lowerHalf)));
        // 1023 + the position of the leading bit.
        const I field = L::max32(fieldUpper, fieldLower);
        return L::sub64(L::integer(1023 + 63), field);
    }
};

// The reductions that the lanes of a block call, out of line and with internal linkage (one copy
// in each object, built for its instruction set): inlined, their registers and those of the
// block's arithmetic around them would be spilled in every block that holds a large argument.
namespace {
inline constexpr std::size_t FEW_LARGE_LANES = 3;

// ExactReductionInLanes::reduce once in each object, for the blocks of every size.
template <class L>
[[gnu::noinline]] void reduceVectorExactly(typename L::D x, typename L::D& t, typename L::D& r)
{
    ExactReductionInLanes<L>::reduce(x, t, r);
}

// The lanes of x where `large` holds take t and r from the exact reduction, the others keep
// theirs: the one vector of a block that holds large arguments, which then stays in registers
// (the packing below would write out, and read back, every vector of the block). Three or fewer
// take the scalar reduction, as below.
template <class L>
[[gnu::noinline]] void reduceInLanes(typename L::Mask large, typename L::D x, typename L::D& t, typename L::D& r)
{
    unsigned beyondFew = L::maskBits(large); // without its lowest FEW_LARGE_LANES bits (no POPCNT here)
    for (std::size_t i = 0; i < FEW_LARGE_LANES; ++i)
        beyondFew &= beyondFew - 1;
    if (beyondFew == 0) {
        alignas(64) double xs[L::lanes], ts[L::lanes], rs[L::lanes];
        L::storeAligned(xs, x);
        L::storeAligned(ts, t);
        L::storeAligned(rs, r);
        large_reduction::reduceLanes(xs, ts, rs, L::lanes);
        t = L::loadAligned(ts);
        r = L::loadAligned(rs);
        return;
    }
    typename L::D exactT, exactR;
    reduceVectorExactly<L>(L::select(large, x, L::constant(large_reduction::THRESHOLD)), exactT, exactR);
    t = L::select(large, exactT, t);
    r = L::select(large, exactR, r);
}

// The most vectors of a block: one copy serves blocks of every size.
inline constexpr std::size_t MOST_BLOCK_VECTORS = 16;

// The lanes of the vectors of a block whose bit is set in `bits` (lane i bit i, a word per
// vector) take t and r from the exact reduction; the others keep theirs. The large arguments are
// packed into whole vectors first, so that a block pays for as many vectors as they fill, not for
// every vector that holds one; three or fewer are reduced one at a time by the scalar reduction,
// which costs less there (on a Zen 5 about 10 ns an argument, against 42 for a vector of 8 in
// AVX-512 lanes and 51 for 4 in AVX2 lanes).
template <class L>
[[gnu::noinline]] void reduceInLanes(const unsigned* bits, const typename L::D* x, typename L::D* t, typename L::D* r,
                                     std::size_t vectors)
{
    constexpr std::size_t lanes = L::lanes, most = MOST_BLOCK_VECTORS * lanes;
    alignas(64) double xs[most], ts[most], rs[most];
    alignas(64) double packed[most + lanes], packedT[most + lanes], packedR[most + lanes];
    unsigned short from[most + 1];
    std::size_t k = 0;
    for (std::size_t v = 0; v < vectors; ++v) {
        if (bits[v] == 0)
            continue;
        L::storeAligned(xs + v * lanes, x[v]);
        L::storeAligned(ts + v * lanes, t[v]);
        L::storeAligned(rs + v * lanes, r[v]);
        // Every lane written at the next place, which only a large one moves on.
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            from[k] = static_cast<unsigned short>(v * lanes + lane);
            packed[k] = xs[v * lanes + lane];
            k += bits[v] >> lane & 1;
        }
    }
    if (k <= FEW_LARGE_LANES) {
        for (std::size_t j = 0; j < k; ++j)
            large_reduction::reduceLanes(xs + from[j], ts + from[j], rs + from[j], 1);
    } else {
        for (std::size_t j = k; j % lanes != 0; ++j)
            packed[j] = large_reduction::THRESHOLD;
        for (std::size_t j = 0; j < k; j += lanes) {
            typename L::D exactT, exactR;
            reduceVectorExactly<L>(L::loadAligned(packed + j), exactT, exactR);
            L::storeAligned(packedT + j, exactT);
            L::storeAligned(packedR + j, exactR);
        }
        for (std::size_t j = 0; j < k; ++j) {
            ts[from[j]] = packedT[j];
            rs[from[j]] = packedR[j];
        }
    }
    for (std::size_t v = 0; v < vectors; ++v) {
        if (bits[v] == 0)
            continue;
        t[v] = L::loadAligned(ts + v * lanes);
        r[v] = L::loadAligned(rs + v * lanes);
    }
}
} // namespace

} // namespace zevra::math::inline ZEVRA_TARGET
