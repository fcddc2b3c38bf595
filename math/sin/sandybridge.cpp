// SPDX-License-Identifier: BSD-3-Clause
// sin x for Intel Sandy Bridge: four AVX lanes, blocks of 5 vectors (20 elements) from a 32-byte
// boundary, stored as 16-byte halves. The shifted quadrant is made per 128-bit half, and the
// polynomial picked by floating-point AND, AND-NOT and a comparison (sin::fourLanes). The
// reference's bits for every input.
#include "math/sin/sine.h"
#include "math/walk.h"
#include "simd/avx.h"

namespace zevra::sandybridge {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Sin_V64f_V64f, (math::Blocks{.vectors = 5, .alignment = 32, .halves = true}),
                          math::Sine<simd::Avx, math::sin::fourLanes>)

} // namespace zevra::sandybridge
