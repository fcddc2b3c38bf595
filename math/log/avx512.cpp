// SPDX-License-Identifier: BSD-3-Clause
// ln x in AVX-512 lanes: the reference's arithmetic, every operation rounded on its own, eight
// elements per operation, for the processors with AVX-512 whose generation has no kernel of its own
// (Skylake's servers and later, Zen 4 and later). A subnormal input is normalised exactly as in the
// AVX2 row, so every input gives the reference's bits: every element in vectors (math/walk.h). A
// block of positive normal numbers skips the normalisation and the special values.
#include "math/log/logarithm.h"
#include "math/walk.h"
#include "simd/avx512.h"

namespace zevra::avx512 {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Log_V64f_V64f,
                          (math::Blocks{.vectors = 9, .ordinaryShortcut = true, .partialVectors = true}),
                          math::Logarithm<simd::Avx512, math::log::reference>)

} // namespace zevra::avx512
