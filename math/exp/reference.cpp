// SPDX-License-Identifier: BSD-3-Clause
// e^x, the reference implementation: the lane arithmetic of exponential.h with the reference's
// parameters, every operation rounded on its own. One double at a time it defines the results;
// the blocks compute the same operations on the two lanes of SSE2, which every x86-64 processor
// has, so their elements give the same bits and overlap 10 vectors at a time.
#include "math/exp/exponential.h"
#include "math/walk.h"
#include "simd/scalar.h"
#include "simd/sse2.h"

namespace zevra::portable {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Exp_V64f_V64f, (math::Blocks{.vectors = 10, .alignment = 16}),
                          math::Exponential<simd::Sse2, math::exp::reference>,
                          math::Exponential<simd::Scalar, math::exp::reference>)

} // namespace zevra::portable
