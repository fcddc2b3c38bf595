// SPDX-License-Identifier: BSD-3-Clause
// The Sandy Bridge reduction kernels: 256-bit registers, x brought to a 32-byte boundary, so that
// no load of x splits a cache line; VMULPS then VADDPS (and the double-precision forms). The dot
// products add their tail into A0 before the combination, the sums of squares after it.
#include "core/reductions.h"
#include "simd/avx.h"

namespace zevra::sandybridge {
namespace {
using core::Step;
using core::Tail;
constexpr core::Shape dotProduct{32, Step::rounded, Tail::beforeCombination};
constexpr core::Shape sumSquares{32, Step::rounded, Tail::afterCombination};
} // namespace

ZEVRA_REDUCTION_KERNELS(simd::Avx, dotProduct, sumSquares)

} // namespace zevra::sandybridge
