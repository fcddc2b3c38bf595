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

zevStatus zevCore_DotProduct_V32fV32f_S32f(const zev32f* x, const zev32f* y, zev32f* result, zevSize length)
{
    return core::dotProduct<simd::Avx, dotProduct>(x, y, result, length);
}

zevStatus zevCore_DotProduct_V64fV64f_S64f(const zev64f* x, const zev64f* y, zev64f* result, zevSize length)
{
    return core::dotProduct<simd::Avx, dotProduct>(x, y, result, length);
}

zevStatus zevCore_SumSquares_V32f_S32f(const zev32f* x, zev32f* result, zevSize length)
{
    return core::sumSquares<simd::Avx, sumSquares>(x, result, length);
}

zevStatus zevCore_SumSquares_V64f_S64f(const zev64f* x, zev64f* result, zevSize length)
{
    return core::sumSquares<simd::Avx, sumSquares>(x, result, length);
}

} // namespace zevra::sandybridge
