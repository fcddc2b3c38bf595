// sin x, reference implementation: the sine or the cosine polynomial of the reduced argument,
// chosen by the quadrant, with the sign of the upper half-period.
#include "zevra.h"
#include "math/trigonometric.h"

namespace zevra::portable {
namespace {

double sine(double x)
{
    const math::Reduction reduced = math::reduceQuarterPeriods(x);
    const double v = (reduced.quadrant & 1) ? math::cosinePolynomial(reduced.z) : math::sinePolynomial(reduced.z, reduced.r);
    return (reduced.quadrant & 2) ? core::negate(v) : v; // a sign-bit flip, also for zeros and NaNs
}

} // namespace

zevStatus zevMath_Sin_V64f_V64f(const zev64f* x, zev64f* result, zevSize length)
{
    return math::everyElement<sine>(x, result, length);
}

} // namespace zevra::portable
