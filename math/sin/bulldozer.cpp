// sin x for AMD Bulldozer: four AVX lanes with FMA4, blocks of 5 vectors (20 elements) from a
// 32-byte boundary, stored as 16-byte halves, the selection of the Sandy Bridge kernel. The
// reduction is unfused, as in the reference; both polynomials are fused, so a result may differ
// from the reference's in the last bit.
#include "math/sin/sine.h"
#include "math/walk.h"
#include "simd/avx_fma.h"

namespace zevra::ZEVRA_BULLDOZER_NAMESPACE {

zevStatus zevMath_Sin_V64f_V64f(const zev64f* x, zev64f* result, zevSize length)
{
    using Lanes = math::Sine<simd::AvxFma, math::sin::fourLanes>;
    return math::walk<math::Blocks{.vectors = 5, .alignment = 32, .halves = true}, Lanes>(x, result, length);
}

} // namespace zevra::ZEVRA_BULLDOZER_NAMESPACE
