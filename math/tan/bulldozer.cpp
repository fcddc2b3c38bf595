// SPDX-License-Identifier: BSD-3-Clause
// tan x for AMD Bulldozer: four AVX lanes with FMA4, blocks of 5 vectors (20 elements) from a
// 32-byte boundary, stored as 16-byte halves. The reduction is unfused, the polynomials fused, and
// the quotient made without a divide instruction (tan::bulldozer): a 256-bit division takes
// Bulldozer tens of cycles, one after another, while the refinement's multiplies and fused steps
// pipeline across the five vectors. A result may differ from the reference's by a few units in the last place, and, since
// the reciprocal estimate is the processor's, between processors of different makers.
#include "math/tan/tangent.h"
#include "math/walk.h"
#include "simd/avx_fma.h"

namespace zevra::ZEVRA_BULLDOZER_NAMESPACE {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Tan_V64f_V64f, (math::Blocks{.vectors = 5, .alignment = 32, .halves = true}),
                          math::Tangent<simd::AvxFma, math::tan::bulldozer>)

} // namespace zevra::ZEVRA_BULLDOZER_NAMESPACE
