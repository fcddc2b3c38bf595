// SPDX-License-Identifier: BSD-3-Clause
// sin x on lanes, written once for every implementation of sin; sin::Variant names what they
// differ in besides the fused polynomials of the lanes type.
//
// Both polynomials are computed for every lane and the quadrant picks one without a branch: the
// bit pattern of t shifted left by 62 has bit 1 of the quadrant at the sign position, which is the
// sign of the upper half-period, and bit 0 at the next position, which picks the cosine.
#pragma once

#include <cstddef>

#include "base/inline.h"
#include "math/constants.h"
#include "math/trigonometric.h"

namespace zevra::math::inline ZEVRA_TARGET {
namespace sin {

enum class Selection {
    blend,        // a variable blend on bit 0 of the quadrant, shifted once more to the sign
    compareEqual, // the shifted pattern AND and AND-NOT the sign bit: equal (both zero) for the sine
};

struct Variant {
    Selection selection;
};

inline constexpr Variant reference{.selection = Selection::blend};

// Without 256-bit integer operations the shifted pattern cannot be shifted once more as one
// register: the 4-lane kernels select with floating-point bit operations and a comparison.
inline constexpr Variant fourLanes{.selection = Selection::compareEqual};

inline constexpr Named<Variant> variants[] = {{"reference", reference}, {"fourLanes", fourLanes}};

} // namespace sin

template <class L, sin::Variant variant>
struct Sine {
    using Lanes = L;
    using D = typename L::D;

    // With Reach::exact, the arguments at or above large_reduction::THRESHOLD and those too near
    // a multiple of pi/2 for the three-part reduction are reduced exactly. Otherwise every
    // argument is reduced in three parts; with Reach::checked the result is false (y left
    // unfinished) if one was too near. walk() computes with what reach() says, and one element at
    // a time with Reach::exact where that is exact or the result false.
    template <Reach reach = Reach::ordinary, std::size_t N>
    ZEVRA_ALWAYS_INLINE static bool arithmetic(const D (&x)[N], D (&y)[N])
    {
        D t[N], c[N], s[N];
        if (!QuarterPeriods<L>::template evaluate<reach>(x, t, c, s)) [[unlikely]]
            return false;
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            const auto shifted = L::template shiftLeft<62>(L::bits(t[v]));
            const D sign = L::bitAnd(L::fromBits(shifted), L::constantBits(SIGN_BIT));
            if constexpr (variant.selection == sin::Selection::blend) {
                y[v] = L::selectNegative(L::fromBits(L::template shiftLeft<1>(shifted)), c[v], s[v]);
            } else {
                const D odd = L::andNot(L::constantBits(SIGN_BIT), L::fromBits(shifted));
                y[v] = L::select(L::equal(sign, odd), s[v], c[v]);
            }
            y[v] = L::bitXor(y[v], sign); // a sign-bit flip, also of zeros and NaNs
        }
        return true;
    }

    // No input is replaced: infinities and NaNs come out of the arithmetic as NaNs.
    ZEVRA_ALWAYS_INLINE static D special(D, D y) { return y; }

    template <std::size_t N>
    ZEVRA_ALWAYS_INLINE static Reach reach(const D (&x)[N])
    {
        return QuarterPeriods<L>::reach(x);
    }
};

} // namespace zevra::math::inline ZEVRA_TARGET
