// SPDX-License-Identifier: BSD-3-Clause
// sin x for Intel Nehalem: two SSE4.1 lanes, blocks of 5 vectors (10 elements); the head runs
// to a 32-byte boundary like the 4-lane kernels'. The quadrant's bit 0, shifted to the sign
// position, picks the cosine with a variable blend. The reference's bits for every input.
#include "math/sin/sine.h"
#include "math/walk.h"
#include "simd/sse2.h"

namespace zevra::nehalem {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Sin_V64f_V64f, (math::Blocks{.vectors = 5, .alignment = 32}),
                          math::Sine<simd::Sse4_1, math::sin::reference>)

} // namespace zevra::nehalem
