// SPDX-License-Identifier: BSD-3-Clause
// e^x for AMD Bulldozer: four AVX lanes with FMA4, blocks of 5 vectors (20 elements) from a
// 32-byte boundary, stored as 16-byte halves; five vectors hide the latency of the fused Horner steps.
// Against the reference (exp::bulldozer): the shifter, the reduction, the Horner steps and the
// reconstruction are fused, with ln 2 split as LN2 + LN2_TAIL, so a result may differ in the last
// bit; the special values are those of the Sandy Bridge kernel.
#include "math/exp/exponential.h"
#include "math/walk.h"
#include "simd/avx_fma.h"

namespace zevra::ZEVRA_BULLDOZER_NAMESPACE {

ZEVRA_MATH_IMPLEMENTATION(zevMath_Exp_V64f_V64f, (math::Blocks{.vectors = 5, .alignment = 32, .halves = true}),
                          math::Exponential<simd::AvxFma, math::exp::bulldozer>)

} // namespace zevra::ZEVRA_BULLDOZER_NAMESPACE
