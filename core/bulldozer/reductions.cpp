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

zevStatus zevCore_DotProduct_V32fV32f_S32f(const zev32f* x, const zev32f* y, zev32f* result, zevSize length)
{
    return core::dotProduct<simd::AvxFma128, dotProduct>(x, y, result, length);
}

zevStatus zevCore_DotProduct_V64fV64f_S64f(const zev64f* x, const zev64f* y, zev64f* result, zevSize length)
{
    return core::dotProduct<simd::AvxFma128, dotProduct>(x, y, result, length);
}

zevStatus zevCore_SumSquares_V32f_S32f(const zev32f* x, zev32f* result, zevSize length)
{
    return core::sumSquares<simd::AvxFma128, sumSquares>(x, result, length);
}

zevStatus zevCore_SumSquares_V64f_S64f(const zev64f* x, zev64f* result, zevSize length)
{
    return core::sumSquares<simd::AvxFma128, sumSquares>(x, result, length);
}

} // namespace zevra::ZEVRA_BULLDOZER_NAMESPACE
