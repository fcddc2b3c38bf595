// SPDX-License-Identifier: BSD-3-Clause
// tan x, the reference implementation: the lane arithmetic of tangent.h with the reference's
// parameters, every operation rounded on its own. One double at a time it defines the results;
// the blocks compute the same operations on the two lanes of SSE2, which every x86-64 processor
// has, so their elements give the same bits and overlap 6 vectors at a time.
#include "math/tan/tangent.h"
#include "math/walk.h"
#include "simd/scalar.h"
#include "simd/sse2.h"

namespace zevra::portable {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Tan_V64f_V64f, (math::Blocks{.vectors = 6, .alignment = 16}),
                          math::Tangent<simd::Sse2, math::tan::reference>,
                          math::Tangent<simd::Scalar, math::tan::reference>)

} // namespace zevra::portable
