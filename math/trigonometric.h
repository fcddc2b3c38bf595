// What sine and tangent share: the reduction by multiples of pi/2 and the two polynomials.
// Every operation is one rounded double operation; none is fused.
#pragma once

#include "core/element_ops.h"
#include "math/constants.h"

namespace zevra::math {

inline constexpr double TWO_OVER_PI = fromBits(0x3FE45F306DC9C883);
// pi/2 = P1 - P2 - P3 in three parts; P1 has 35 significant bits, so k * P1 is exact for |k| < 2^18.
inline constexpr double P1 = fromBits(0x3FF921FB54440000);
inline constexpr double P2 = fromBits(0xBD868C234C4C8000);
inline constexpr double P3 = fromBits(0x3B09D747F23E32ED);

inline constexpr double S1 = fromBits(0x3FC5555555555546);
inline constexpr double S2 = fromBits(0x3F8111111110F51E);
inline constexpr double S3 = fromBits(0x3F2A01A019BB92C0);
inline constexpr double S4 = fromBits(0x3EC71DE3535C8A8A);
inline constexpr double S5 = fromBits(0x3E5AE5E38936D046);
inline constexpr double S6 = fromBits(0x3DE5D8711D281543);
inline constexpr double C1 = fromBits(0x3FA555555555554B);
inline constexpr double C2 = fromBits(0x3F56C16C16C15038);
inline constexpr double C3 = fromBits(0x3EFA01A019C94874);
inline constexpr double C4 = fromBits(0x3E927E4F7F65104F);
inline constexpr double C5 = fromBits(0x3E21EE9DF6693F7E);
inline constexpr double C6 = fromBits(0x3DA8FA87EF79AE3F);

struct Reduction {
    uint64_t quadrant; // n modulo 4
    double r;          // x - n pi/2
    double z;          // r * r
};

// No range check: above |x| of about 411774 the product n * P1 is no longer exact and the
// reduction loses accuracy quickly; the result is what these steps give.
ZEVRA_ALWAYS_INLINE Reduction reduceQuarterPeriods(double x)
{
    double t = x * TWO_OVER_PI;
    t = t + SHIFT;
    const uint64_t quadrant = toBits(t) & 3;
    const double k = t - SHIFT;

    const double r1 = x - k * P1;
    const double p2 = k * P2;
    const double p3 = k * P3;
    // Compensated addition of the second part; it also turns -0 into +0.
    const double s = r1 + p2;
    const double e = s - r1;
    double c = p2 - e;
    c = c + p3;
    const double r = s + c;
    return {quadrant, r, r * r};
}

ZEVRA_ALWAYS_INLINE double cosinePolynomial(double z)
{
    double v = C5 - z * C6;
    v = v * z - C4;
    v = v * z + C3;
    v = v * z - C2;
    v = v * z + C1;
    v = v * z - 0.5;
    return v * z + 1.0;
}

ZEVRA_ALWAYS_INLINE double sinePolynomial(double z, double r)
{
    double v = z * S6 - S5;
    v = v * z + S4;
    v = v * z - S3;
    v = v * z + S2;
    v = v * z - S1;
    v = v * z;
    v = v * r;
    return v + r;
}

} // namespace zevra::math
