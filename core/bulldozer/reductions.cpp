// SPDX-License-Identifier: BSD-3-Clause
// The Bulldozer reduction kernels: 128-bit registers in the AVX encoding, x brought to a 16-byte
// boundary, and in the blocks one fused multiply-add per register (FMA4's VFMADDPS, VFMADDPD),
// which rounds once where MULPS and ADDPS round twice. The peel and the tail are not fused. The
// dot products add their tail into A0 before the combination, the sums of squares after it.
#include "core/reductions.h"
#include "simd/avx_fma.h"

namespace zevra::ZEVRA_BULLDOZER_NAMESPACE {
namespace {
using core::Step;
using core::Tail;
constexpr core::Shape dotProduct{16, Step::fused, Tail::beforeCombination};
constexpr core::Shape sumSquares{16, Step::fused, Tail::afterCombination};
} // namespace

ZEVRA_REDUCTION_KERNELS(simd::AvxFma128, dotProduct, sumSquares)

} // namespace zevra::ZEVRA_BULLDOZER_NAMESPACE
