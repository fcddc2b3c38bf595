// SPDX-License-Identifier: BSD-3-Clause
// e^x in AVX-512 lanes: the reference's arithmetic, every operation rounded on its own, eight
// elements per operation, for the processors with AVX-512 whose generation has no kernel of its
// own (Skylake's servers and later, Zen 4 and later). The same bits as the reference for every
// input, every element in vectors (math/walk.h).
#include "math/exp/exponential.h"
#include "math/walk.h"
#include "simd/avx512.h"

namespace zevra::avx512 {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Exp_V64f_V64f, (math::Blocks{.vectors = 12, .partialVectors = true}),
                          math::Exponential<simd::Avx512, math::exp::reference>)

} // namespace zevra::avx512
