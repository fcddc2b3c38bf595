// SPDX-License-Identifier: BSD-3-Clause
// e^x in AVX2 lanes: the reference's arithmetic, every operation rounded on its own, four
// elements per operation with 256-bit integer steps, for every processor with AVX2 whose
// generation has no kernel of its own (Skylake and later, every Zen). The same bits as the
// reference for every input, every element in vectors (math/walk.h).
#include "math/exp/exponential.h"
#include "math/walk.h"
#include "simd/avx2.h"

namespace zevra::avx2 {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Exp_V64f_V64f, (math::Blocks{.vectors = 12, .partialVectors = true}),
                          math::Exponential<simd::Avx2, math::exp::reference>)

} // namespace zevra::avx2
