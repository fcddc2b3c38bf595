// SPDX-License-Identifier: BSD-3-Clause
// tan x in AVX2 lanes: the reference's arithmetic, every operation rounded on its own and the
// quotient correctly rounded, four elements per operation, for every processor with AVX2 whose
// generation has no kernel of its own (Skylake and later, every Zen). The same bits as the
// reference for every input, every element in vectors (math/walk.h).
#include "math/tan/tangent.h"
#include "math/walk.h"
#include "simd/avx2.h"

namespace zevra::avx2 {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Tan_V64f_V64f, (math::Blocks{.vectors = 6, .partialVectors = true}),
                          math::Tangent<simd::Avx2, math::tan::reference>)

} // namespace zevra::avx2
