// tan x on lanes, written once for every implementation of tan; tan::Variant names what they
// differ in besides the fused polynomials of the lanes type.
//
// The tangent has period pi: only bit 0 of the quadrant counts. s / c in even quadrants, and
// -(c / s) in odd ones; the operands are selected without a branch. The bit pattern of t shifted
// left by 63 has bit 0 of the quadrant at the sign position and nothing else.
#pragma once

#include <cstddef>

#include "base/inline.h"
#include "math/constants.h"
#include "math/trigonometric.h"

namespace zevra::math {
namespace tan {

enum class Division {
    // The quotient rounded, then its sign flipped in odd quadrants.
    correctlyRounded,
    // The Bulldozer kernel's: s negated first in odd quadrants, then a reciprocal estimate refined
    // by Newton steps. It is written with that kernel.
    reciprocalRefinement,
};

struct Variant {
    Division division;
};

inline constexpr Variant reference{.division = Division::correctlyRounded};

} // namespace tan

template <class L, tan::Variant variant>
struct Tangent {
    using Lanes = L;
    using D = typename L::D;

    template <std::size_t N>
    ZEVRA_ALWAYS_INLINE static void arithmetic(const D (&x)[N], D (&y)[N])
    {
        static_assert(variant.division == tan::Division::correctlyRounded,
                      "the reciprocal refinement comes with the Bulldozer kernel");
        D t[N], c[N], s[N];
        QuarterPeriods<L>::evaluate(x, t, c, s);
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            const D odd = L::fromBits(L::template shiftLeft<63>(L::bits(t[v])));
            const D numerator = L::selectNegative(odd, c[v], s[v]);
            const D denominator = L::selectNegative(odd, s[v], c[v]);
            y[v] = L::bitXor(L::div(numerator, denominator), odd);
        }
    }

    // No input is replaced: infinities and NaNs come out of the arithmetic as NaNs.
    ZEVRA_ALWAYS_INLINE static D special(D, D y) { return y; }
};

} // namespace zevra::math
