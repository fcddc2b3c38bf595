// SPDX-License-Identifier: BSD-3-Clause
// ln x for AMD Bulldozer: four AVX lanes with FMA4, blocks of 6 vectors (24 elements) from a
// 32-byte boundary, stored as 16-byte halves. The polynomial and the reconstruction are fused:
// the blocks take form B with k * LN2_LO, then k * LN2_HI; single elements form A with
// k * LN2_TAIL, then k * LN2. A result may differ from the reference's in the last bit, and
// between the two paths; the special values are those of the Sandy Bridge kernel.
#include "math/log/logarithm.h"
#include "math/walk.h"
#include "simd/avx_fma.h"

namespace zevra::ZEVRA_BULLDOZER_NAMESPACE {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Log_V64f_V64f, (math::Blocks{.vectors = 6, .alignment = 32, .halves = true}),
                          math::Logarithm<simd::AvxFma, math::log::formB>,
                          math::Logarithm<simd::AvxFma, math::log::formARoundedLn2>)

} // namespace zevra::ZEVRA_BULLDOZER_NAMESPACE
