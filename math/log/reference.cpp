// SPDX-License-Identifier: BSD-3-Clause
// ln x, the reference implementation: the lane arithmetic of logarithm.h with the reference's
// parameters, every operation rounded on its own. One double at a time it defines the results;
// the blocks compute the same operations on the two lanes of SSE2, which every x86-64 processor
// has, so their elements give the same bits and overlap 7 vectors at a time. A block of positive
// normal numbers, the usual case, skips the normalisation of subnormals and the special values,
// which would replace none of them.
#include "math/log/logarithm.h"
#include "math/walk.h"
#include "simd/scalar.h"
#include "simd/sse2.h"

namespace zevra::portable {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Log_V64f_V64f, (math::Blocks{.vectors = 7, .alignment = 16, .ordinaryShortcut = true}),
                          math::Logarithm<simd::Sse2, math::log::reference>,
                          math::Logarithm<simd::Scalar, math::log::reference>)

} // namespace zevra::portable
