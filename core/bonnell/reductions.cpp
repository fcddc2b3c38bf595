// SPDX-License-Identifier: BSD-3-Clause
// The Bonnell kernel of the binary64 dot product: eight scalar accumulators over blocks of eight
// elements, so that the in-order Atom always has an independent addition to issue. Scalar loads
// need no alignment, so there is no peel; the tail goes into A0 before the combination.
#include "core/reductions.h"
#include "simd/scalar.h"

namespace zevra::bonnell {
namespace {
constexpr core::Shape shape{0, core::Step::rounded, core::Tail::beforeCombination};
} // namespace

ZEVRA_REDUCTION_KERNEL(zevCore_DotProduct_V64fV64f_S64f, DotProduct, simd::Scalar, shape)

} // namespace zevra::bonnell
