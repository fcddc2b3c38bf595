// SPDX-License-Identifier: BSD-3-Clause
// The Nehalem reduction kernels: 128-bit registers, x brought to a 16-byte boundary, MULPS and
// ADDPS (MULPD and ADDPD), the tail into A0 before the combination, which ends in HADDPS (HADDPD).
//
// Built with SSE3 and nothing later: the binary32 kernels' rows require only SSE and SSE3, those
// of binary64 SSE2 as well, and the processors that reach them through their chains (an AMD K10,
// say) may lack SSE4.1.
#include "core/reductions.h"
#include "simd/sse2.h"

namespace zevra::nehalem {
namespace {
constexpr core::Shape shape{16, core::Step::rounded, core::Tail::beforeCombination};
} // namespace

ZEVRA_REDUCTION_KERNELS(simd::Sse3, shape, shape)

} // namespace zevra::nehalem
