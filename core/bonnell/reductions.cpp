// The Bonnell kernel of the binary64 dot product: eight scalar accumulators over blocks of eight
// elements, so that the in-order Atom always has an independent addition to issue. Scalar loads
// need no alignment, so there is no peel; the tail goes into A0 before the combination.
#include "core/reductions.h"
#include "simd/scalar.h"

namespace zevra::bonnell {
namespace {
constexpr core::Shape shape{0, core::Step::rounded, core::Tail::beforeCombination};
} // namespace

zevStatus zevCore_DotProduct_V64fV64f_S64f(const zev64f* x, const zev64f* y, zev64f* result, zevSize length)
{
    return core::dotProduct<simd::Scalar, shape>(x, y, result, length);
}

} // namespace zevra::bonnell
