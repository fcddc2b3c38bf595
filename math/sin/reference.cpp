// SPDX-License-Identifier: BSD-3-Clause
// sin x, the reference implementation: the lane arithmetic of sine.h with the reference's
// parameters, every operation rounded on its own. One double at a time it defines the results;
// the blocks compute the same operations on the two lanes of SSE2, which every x86-64 processor
// has, so their elements give the same bits and overlap 6 vectors at a time.
#include "math/sin/sine.h"
#include "math/walk.h"
#include "simd/scalar.h"
#include "simd/sse2.h"

namespace zevra::portable {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Sin_V64f_V64f, (math::Blocks{.vectors = 6, .alignment = 16}),
                          math::Sine<simd::Sse2, math::sin::reference>,
                          math::Sine<simd::Scalar, math::sin::reference>)

} // namespace zevra::portable
