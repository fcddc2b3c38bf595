// SPDX-License-Identifier: BSD-3-Clause
// e^x on lanes, written once for every implementation of exp; exp::Variant names everything in
// which they differ.
//
// x = n ln 2 + r with n the nearest integer to x log2(e), found with the rounding shifter; e^r - 1
// is a degree-11 polynomial; the result is rebuilt as (p + 1) * 2^c * 2^(n - c) with c = n clamped
// to the normal exponents, so that results near the overflow limit and subnormal results form
// without intermediate overflow or underflow. Out-of-range inputs are replaced at the end.
//
// Every step is one rounded operation of the lanes type; mulAdd is the one step that the fused
// kernel fuses (simd/scalar.h), rounded twice everywhere else. The steps run for all N vectors of
// a block at once, one Horner step across all of them at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/inline.h"
#include "math/constants.h"

namespace zevra::math::inline ZEVRA_TARGET {
namespace exp {

inline constexpr double LOG2E = fromBits(0x3FF71547652B82FE);
inline constexpr double EXP_MAX = fromBits(0x40862E42FEFA39EF); // largest double below ln(largest finite double)
inline constexpr double EXP_MIN = fromBits(0xC0874910D52D3051); // the double nearest -1075 ln 2

// E11, E10, ..., E2: the coefficients of r^11 down to r^2.
// Not inline: where a build emits the array (a sanitizer build does), each object has its own
// copy rather than a weak symbol, which kernel objects must not define.
constexpr double coefficients[] = {
    fromBits(0x3E5AE9043CA87A40), fromBits(0x3E928A284098D813), fromBits(0x3EC71DE71651CE7A),
    fromBits(0x3EFA019A6AC02A7D), fromBits(0x3F2A01A017EEB164), fromBits(0x3F56C16C17F2BF99),
    fromBits(0x3F811111111173CA), fromBits(0x3FA5555555552115), fromBits(0x3FC5555555555540),
    fromBits(0x3FE0000000000005),
};

// The scale exponents sit in the upper 32 bits of each 64-bit lane, the lower 32 bits zero: the
// clamp bounds 1023 * 2^20 and -1022 * 2^20 (signed), and the bias that turns e into the upper
// half of the pattern of 2^e.
inline constexpr uint64_t MAX_SCALE = 0x3FF0000000000000;
inline constexpr uint64_t MIN_SCALE = 0xC020000000000000;
inline constexpr uint64_t EXPONENT_BIAS = 0x3FF0000000000000;

enum class NaNInputs {
    unchanged, // tested first: a NaN input is the result, a signalling one included
    quieted,   // no test: the arithmetic carries the input NaN through, its quiet bit set
};

enum class Overflow {
    aboveMax, // x > EXP_MAX gives +inf
    fromMax,  // x >= EXP_MAX gives +inf, so exp(EXP_MAX) too, which is finite otherwise
};

// Which substitution is made first. The two masks never overlap, so this changes no result.
enum class FirstSubstitution { infinity, zero };

// What the implementations of exp differ in; the lanes type adds whether mulAdd is fused.
struct Variant {
    NaNInputs nanInputs;
    Overflow overflow;
    FirstSubstitution first;
    Ln2Split ln2; // the reduction r = x - k * leading - k * trailing
};

inline constexpr Variant reference{
    .nanInputs = NaNInputs::unchanged,
    .overflow = Overflow::aboveMax,
    .first = FirstSubstitution::infinity,
    .ln2 = Ln2Split::highLow,
};

// The kernels carry NaNs through the arithmetic instead of testing for them. Nehalem's overflow
// test is a compare-less-or-equal with EXP_MAX; the 4-lane kernels clear the underflows first.
// The Bulldozer kernel's fused reduction needs no exact product k * LN2_HI, and takes ln 2 rounded.
inline constexpr Variant nehalem{
    .nanInputs = NaNInputs::quieted,
    .overflow = Overflow::fromMax,
    .first = FirstSubstitution::infinity,
    .ln2 = Ln2Split::highLow,
};

inline constexpr Variant sandyBridge{
    .nanInputs = NaNInputs::quieted,
    .overflow = Overflow::aboveMax,
    .first = FirstSubstitution::zero,
    .ln2 = Ln2Split::highLow,
};

inline constexpr Variant bulldozer{
    .nanInputs = NaNInputs::quieted,
    .overflow = Overflow::aboveMax,
    .first = FirstSubstitution::zero,
    .ln2 = Ln2Split::roundedTail,
};

inline constexpr Named<Variant> variants[] = {
    {"reference", reference}, {"nehalem", nehalem}, {"sandyBridge", sandyBridge}, {"bulldozer", bulldozer}};

} // namespace exp

template <class L, exp::Variant variant>
struct Exponential {
    using Lanes = L;
    using D = typename L::D;
    using I = typename L::I;

    template <std::size_t N>
    ZEVRA_ALWAYS_INLINE static void arithmetic(const D (&x)[N], D (&y)[N])
    {
        using namespace exp;
        D t[N], r[N], p[N];
        {
            const D log2e = shared<L, N>(L::constant(LOG2E)), shift = shared<L, N>(L::constant(SHIFT));
            constexpr double leadingPart = ln2Leading(variant.ln2), trailingPart = ln2Trailing(variant.ln2);
            const D leading = shared<L, N>(L::constant(-leadingPart));
            const D trailing = shared<L, N>(L::constant(-trailingPart));
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 0; v < N; ++v) {
                // SHIFT + n exactly, for every input that is not replaced at the end.
                t[v] = L::mulAdd(x[v], log2e, shift);
                const D k = L::sub(t[v], shift); // n, exactly
                r[v] = L::mulAdd(k, leading, x[v]);
                r[v] = L::mulAdd(k, trailing, r[v]);
            }
        }
        Parked<L, N> parked;
        if constexpr (N > 1)
            parked.park(t);
        linearPlusSquareTimes<L>(coefficients, r, p); // e^r - 1
        if constexpr (N > 1)
            parked.unpark(t);
        const I maxScale = shared<L, N>(L::integer(MAX_SCALE)), minScale = shared<L, N>(L::integer(MIN_SCALE));
        const I bias = shared<L, N>(L::integer(EXPONENT_BIAS));
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            // The scale factors, from t (made here, not beside k, so that only t waits for the
            // polynomial). n * 2^20 in the upper half of each lane: only the low 12 bits of n
            // survive the shift, which is all that the inputs not replaced at the end have.
            const I e = L::template shiftLeft<52>(L::bits(t[v]));
            const I e1 = L::max32(L::min32(e, maxScale), minScale);
            const I e2 = L::sub32(e, e1);
            const D s1 = L::fromBits(L::add32(e1, bias)); // 2^c
            const D s2 = L::fromBits(L::add32(e2, bias)); // 2^(n - c)
            y[v] = L::mulAdd(p[v], s1, s1);
            y[v] = L::mul(y[v], s2);
            // Each vector's result made before the next one's scale factors, so that the scale
            // factors of all of them are never alive at once (and spilled).
            if constexpr (N > 1)
                L::barrier(y[v]);
        }
    }

    // Out-of-range inputs, the infinities among them (the arithmetic makes NaNs of them).
    ZEVRA_ALWAYS_INLINE static D special(D x, D y)
    {
        using namespace exp;
        constexpr bool fromMax = variant.overflow == Overflow::fromMax;
        const typename L::Mask overflows = fromMax ? L::lessEqual(L::constant(EXP_MAX), x) : L::greater(x, L::constant(EXP_MAX));
        const typename L::Mask underflows = L::less(x, L::constant(EXP_MIN));
        const D infinity = L::constantBits(EXP_MASK);
        if constexpr (variant.first == FirstSubstitution::infinity) {
            y = L::select(overflows, infinity, y);
            y = L::clearWhere(underflows, y);
        } else {
            y = L::clearWhere(underflows, y);
            y = L::select(overflows, infinity, y);
        }
        if constexpr (variant.nanInputs == NaNInputs::unchanged)
            y = L::select(L::isNaN(x), x, y);
        return y;
    }
};

} // namespace zevra::math::inline ZEVRA_TARGET
