// sin x, the reference implementation: the lane arithmetic of sine.h with the reference's
// parameters, every operation rounded on its own. One double at a time it defines the results;
// the blocks compute the same operations on the two lanes of SSE2, which every x86-64 processor
// has, so their elements give the same bits and overlap 6 vectors at a time.
#include "math/sin/sine.h"
#include "math/walk.h"
#include "simd/scalar.h"
#include "simd/sse2.h"

namespace zevra::portable {

zevStatus zevMath_Sin_V64f_V64f(const zev64f* x, zev64f* result, zevSize length)
{
    using OneAtATime = math::Sine<simd::Scalar, math::sin::reference>;
    using TwoLanes = math::Sine<simd::Sse2, math::sin::reference>;
    return math::walk<math::Blocks{.vectors = 6, .alignment = 16}, TwoLanes, OneAtATime>(x, result, length);
}

} // namespace zevra::portable
