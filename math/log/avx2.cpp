// SPDX-License-Identifier: BSD-3-Clause
// ln x in AVX2 lanes: the reference's arithmetic, every operation rounded on its own, four elements
// per operation with 256-bit integer steps, for every processor with AVX2 whose generation has no
// kernel of its own (Skylake and later, every Zen). A subnormal input is normalised exactly without
// a leading-zero count (its mantissa made a double by an OR and a subtraction), so every input
// gives the reference's bits: every element in vectors (math/walk.h). A block of positive normal
// numbers skips the normalisation and the special values.
#include "math/log/logarithm.h"
#include "math/walk.h"
#include "simd/avx2.h"

namespace zevra::avx2 {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Log_V64f_V64f, (math::Blocks{.vectors = 7, .ordinaryShortcut = true, .partialVectors = true}),
                          math::Logarithm<simd::Avx2, math::log::reference>)

} // namespace zevra::avx2
