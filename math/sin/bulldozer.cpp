// sin x for AMD Bulldozer: four AVX lanes with FMA4, blocks of 5 vectors (20 elements) from a
// 32-byte boundary, stored as 16-byte halves, the selection of the Sandy Bridge kernel. The
// reduction is unfused, as in the reference; both polynomials are fused, so a result may differ
// from the reference's in the last bit.
//
// No processor made today executes FMA4. This file is built twice (zevra_bulldozer_kernels in
// math/CMakeLists.txt): into the library with -mavx -mfma4, and into the tests' FMA3 twin in
// zevra::bulldozer_fma3 with -mavx -mfma, whose fused step rounds exactly like FMA4's, so that
// the tests can run this code's arithmetic.
#include "math/sin/sine.h"
#include "math/walk.h"
#include "simd/avx_fma.h"

namespace zevra::bulldozer {

zevStatus zevMath_Sin_V64f_V64f(const zev64f* x, zev64f* result, zevSize length)
{
    using Lanes = math::Sine<simd::AvxFma, math::sin::fourLanes>;
    return math::walk<math::Blocks{.vectors = 5, .alignment = 32, .halves = true}, Lanes>(x, result, length);
}

} // namespace zevra::bulldozer
