// SPDX-License-Identifier: BSD-3-Clause
// ln x for Intel Nehalem: two SSE4.1 lanes, blocks of 8 vectors (16 elements) from a 16-byte
// boundary, form A on every path. Against the reference (log::formA): m is halved only above
// SQRT2, so a mantissa of exactly SQRT2 may give another last bit; negative inputs, -0 and -inf
// give the positive quiet NaN; NaNs of either sign come back unchanged.
#include "math/log/logarithm.h"
#include "math/walk.h"
#include "simd/sse2.h"

namespace zevra::nehalem {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Log_V64f_V64f, (math::Blocks{.vectors = 8, .alignment = 16}),
                          math::Logarithm<simd::Sse4_1, math::log::formA>)

} // namespace zevra::nehalem
