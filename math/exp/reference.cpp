// e^x, reference implementation. Every operation is one rounded double operation; none is fused.
//
// x = n ln 2 + r with n the nearest integer to x log2(e); e^r - 1 is a degree-11 polynomial; the
// result is rebuilt as (p + 1) * 2^c * 2^(n - c) with c = n clamped to the normal exponents, so
// that results near the overflow limit and subnormal results form without intermediate overflow
// or underflow.
#include <algorithm>
#include <iterator>
#include <limits>

#include "zevra.h"
#include "math/constants.h"

namespace zevra::portable {
namespace {
using namespace math;

constexpr double LOG2E = fromBits(0x3FF71547652B82FE);
constexpr double EXP_MAX = fromBits(0x40862E42FEFA39EF); // largest double below ln(largest finite double)
constexpr double EXP_MIN = fromBits(0xC0874910D52D3051); // the double nearest -1075 ln 2

// E11, E10, ..., E2: the coefficients of r^11 down to r^2.
constexpr double coefficients[] = {
    fromBits(0x3E5AE9043CA87A40), fromBits(0x3E928A284098D813), fromBits(0x3EC71DE71651CE7A),
    fromBits(0x3EFA019A6AC02A7D), fromBits(0x3F2A01A017EEB164), fromBits(0x3F56C16C17F2BF99),
    fromBits(0x3F811111111173CA), fromBits(0x3FA5555555552115), fromBits(0x3FC5555555555540),
    fromBits(0x3FE0000000000005),
};

// Bounds of the scale exponent, in the upper 32 bits of a double: 2^-1022 and 2^1023.
constexpr int32_t minScale = -1022 * (1 << 20);
constexpr int32_t maxScale = 1023 * (1 << 20);
constexpr uint32_t exponentBias = 0x3FF00000;

double exponential(double x)
{
    if (x != x)
        return x; // the NaN itself, signalling ones included

    double t = x * LOG2E;
    t = t + SHIFT; // SHIFT + n exactly for every input that is not replaced at the end

    // n * 2^20 from the low bits of t: only the low 12 bits of n survive the shift.
    const int32_t e = int32_t(uint32_t(toBits(t)) << 20);
    const int32_t e1 = e < minScale ? minScale : std::min(e, maxScale);
    const int32_t e2 = int32_t(uint32_t(e) - uint32_t(e1));
    const double s1 = fromBits(uint64_t(uint32_t(e1) + exponentBias) << 32); // 2^c
    const double s2 = fromBits(uint64_t(uint32_t(e2) + exponentBias) << 32); // 2^(n - c)

    const double k = t - SHIFT;
    double r = x - k * LN2_HI;
    r = r - k * LN2_LO;

    double p = coefficients[0];
    for (int i = 1; i < int(std::size(coefficients)); ++i)
        p = p * r + coefficients[i];
    p = p * r;
    p = p * r;
    p = p + r; // e^r - 1

    double y = p * s1 + s1;
    y = y * s2;

    if (x > EXP_MAX)
        y = std::numeric_limits<double>::infinity();
    if (x < EXP_MIN)
        y = 0.0;
    return y;
}

} // namespace

zevStatus zevMath_Exp_V64f_V64f(const zev64f* x, zev64f* result, zevSize length)
{
    return math::everyElement<exponential>(x, result, length);
}

} // namespace zevra::portable
