// SPDX-License-Identifier: BSD-3-Clause
// tan x on lanes, written once for every implementation of tan; tan::Variant names what they
// differ in besides the fused polynomials of the lanes type.
//
// The tangent has period pi: only bit 0 of the quadrant counts. s / c in even quadrants, and
// -(c / s) in odd ones; the operands are selected without a branch. The bit pattern of t shifted
// left by 63 has bit 0 of the quadrant at the sign position and nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/inline.h"
#include "math/constants.h"
#include "math/trigonometric.h"

namespace zevra::math::inline ZEVRA_TARGET {
namespace tan {

enum class Division {
    // The quotient rounded, then its sign flipped in odd quadrants.
    correctlyRounded,
    // c / (-s) in odd quadrants, s / c in even ones, without a divide instruction: a
    // single-precision reciprocal estimate refined by fused Newton steps, then the quotient
    // corrected by its fused residual. The estimate is the processor's, so the last bit may
    // differ between processors of different makers.
    reciprocalRefinement,
};

struct Variant {
    Division division;
};

inline constexpr Variant reference{.division = Division::correctlyRounded};
inline constexpr Variant bulldozer{.division = Division::reciprocalRefinement};

inline constexpr int NEWTON_STEPS = 3; // each doubles the 12 good bits of the estimate

inline constexpr Named<Variant> variants[] = {{"reference", reference}, {"bulldozer", bulldozer}};

} // namespace tan

template <class L, tan::Variant variant>
struct Tangent {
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
        if constexpr (variant.division == tan::Division::correctlyRounded) {
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 0; v < N; ++v) {
                const D odd = L::fromBits(L::template shiftLeft<63>(L::bits(t[v])));
                const D numerator = L::selectNegative(odd, c[v], s[v]);
                const D denominator = L::selectNegative(odd, s[v], c[v]);
                y[v] = L::bitXor(L::div(numerator, denominator), odd);
            }
        } else {
            D numerator[N], denominator[N];
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 0; v < N; ++v) {
                const D odd = L::fromBits(L::template shiftLeft<63>(L::bits(t[v])));
                const D sine = L::bitXor(s[v], odd); // -s in odd quadrants
                numerator[v] = L::selectNegative(odd, c[v], sine);
                denominator[v] = L::selectNegative(odd, sine, c[v]);
            }
            divide(numerator, denominator, y);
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

private:
    // a / d by reciprocal refinement. d = M * 2^(e - 1023) with 1 <= |M| < 2; 1 / M is estimated in
    // single precision and refined, and 2^(1023 - e) made from the exponent field: the field XOR
    // all ones is 2047 - e, a power of two twice too large, halved exactly. (It is +inf for a zero
    // or subnormal d and zero for an infinite or NaN one, and the quotient then comes out infinite
    // or NaN; only huge arguments, whose tangent means nothing, lead there.) Each Newton step
    // y + y (1 - y M) doubles the good bits of y; the residual a - d q0 of the quotient, each with
    // one rounding, corrects its last bit.
    template <std::size_t N>
    ZEVRA_ALWAYS_INLINE static void divide(const D (&a)[N], const D (&d)[N], D (&q)[N])
    {
        using namespace tan;
        const D exponentField = L::constantBits(EXP_MASK), sign = L::constantBits(SIGN_BIT), one = L::constant(ONE);
        D scale[N], minusM[N], r[N];
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            scale[v] = L::mul(L::bitXor(L::bitAnd(d[v], exponentField), exponentField), L::constant(0.5));
            const D M = L::bitOr(L::andNot(exponentField, d[v]), one);
            r[v] = L::reciprocalEstimate(M);
            // fma(y, -M, 1) is fma(-y, M, 1): the same exact product, negated.
            minusM[v] = L::bitXor(M, sign);
        }
        ZEVRA_EACH_STEP
        for (int step = 0; step < NEWTON_STEPS; ++step) {
            D error[N];
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 0; v < N; ++v) {
                error[v] = L::mulAdd(r[v], minusM[v], one);
                if constexpr (N > 1)
                    L::barrier(error[v]);
            }
            ZEVRA_EACH_REGISTER
            for (std::size_t v = 0; v < N; ++v) {
                r[v] = L::mulAdd(r[v], error[v], r[v]);
                if constexpr (N > 1)
                    L::barrier(r[v]);
            }
        }
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v) {
            const D reciprocal = L::mul(r[v], scale[v]);
            const D q0 = L::mul(a[v], reciprocal);
            const D residual = L::mulAdd(L::bitXor(d[v], sign), q0, a[v]);
            q[v] = L::mulAdd(residual, reciprocal, q0);
        }
    }
};

} // namespace zevra::math::inline ZEVRA_TARGET
