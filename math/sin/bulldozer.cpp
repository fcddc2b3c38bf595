// SPDX-License-Identifier: BSD-3-Clause
// sin x for AMD Bulldozer: four AVX lanes with FMA4, blocks of 5 vectors (20 elements) from a
// 32-byte boundary, stored as 16-byte halves, the selection of the Sandy Bridge kernel. The
// reduction is unfused, as in the reference; both polynomials are fused, so a result may differ
// from the reference's in the last bit.
#include "math/sin/sine.h"
#include "math/walk.h"
#include "simd/avx_fma.h"

namespace zevra::ZEVRA_BULLDOZER_NAMESPACE {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Sin_V64f_V64f, (math::Blocks{.vectors = 5, .alignment = 32, .halves = true}),
                          math::Sine<simd::AvxFma, math::sin::fourLanes>)

} // namespace zevra::ZEVRA_BULLDOZER_NAMESPACE
