// SPDX-License-Identifier: BSD-3-Clause
// e^x for Intel Nehalem: two SSE4.1 lanes, blocks of 8 vectors (16 elements), so that eight
// Horner chains are in flight; the head brings the input to a 16-byte boundary for the blocks'
// aligned loads. Against the reference (exp::nehalem): NaNs are not tested but carried through
// the arithmetic, which quiets a signalling one, and x >= EXP_MAX overflows, exp(EXP_MAX) too.
#include "math/exp/exponential.h"
#include "math/walk.h"
#include "simd/sse2.h"

namespace zevra::nehalem {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Exp_V64f_V64f, (math::Blocks{.vectors = 8, .alignment = 16}),
                          math::Exponential<simd::Sse4_1, math::exp::nehalem>)

} // namespace zevra::nehalem
