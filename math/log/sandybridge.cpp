// SPDX-License-Identifier: BSD-3-Clause
// ln x for Intel Sandy Bridge: four AVX lanes, blocks of 8 vectors (32 elements) from a 32-byte
// boundary, stored as 16-byte halves. The blocks take form B, which needs no 256-bit integer
// operation; single elements take form A. Both give the same k, m and f, and the bits of the
// reference except where the mantissa is exactly SQRT2; a negative input, -0 or -inf gives
// 0xFFF8000000000000 in the blocks and the positive quiet NaN one element at a time.
#include "math/log/logarithm.h"
#include "math/walk.h"
#include "simd/avx.h"

namespace zevra::sandybridge {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Log_V64f_V64f, (math::Blocks{.vectors = 8, .alignment = 32, .halves = true}),
                          math::Logarithm<simd::Avx, math::log::formB>,
                          math::Logarithm<simd::Avx, math::log::formA>)

} // namespace zevra::sandybridge
