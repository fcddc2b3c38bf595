// SPDX-License-Identifier: BSD-3-Clause
// sin x in AVX2 lanes: the reference's arithmetic, every operation rounded on its own, four
// elements per operation, for every processor with AVX2 whose generation has no kernel of its own
// (Skylake and later, every Zen). The same bits as the reference for every input, every
// element in vectors (math/walk.h).
#include "math/sin/sine.h"
#include "math/walk.h"
#include "simd/avx2.h"

namespace zevra::avx2 {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Sin_V64f_V64f, (math::Blocks{.vectors = 6, .partialVectors = true}),
                          math::Sine<simd::Avx2, math::sin::reference>)

} // namespace zevra::avx2
