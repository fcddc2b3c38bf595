// tan x, reference implementation: the quotient of the sine and cosine polynomials of the
// reduced argument, inverted and negated in odd quadrants (the tangent has period pi).
#include "zevra.h"
#include "math/trigonometric.h"

namespace zevra::portable {
namespace {

double tangent(double x)
{
    const math::Reduction reduced = math::reduceQuarterPeriods(x);
    const double c = math::cosinePolynomial(reduced.z);
    const double s = math::sinePolynomial(reduced.z, reduced.r);
    return (reduced.quadrant & 1) ? core::negate(c / s) : s / c;
}

} // namespace

zevStatus zevMath_Tan_V64f_V64f(const zev64f* x, zev64f* result, zevSize length)
{
    return math::everyElement<tangent>(x, result, length);
}

} // namespace zevra::portable
