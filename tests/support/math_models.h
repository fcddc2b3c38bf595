// Independent models of exp, log, sin and tan, one element at a time, written with branches the
// way the algorithms are stated: the reference results, for comparing the library's lane
// arithmetic against. They share no code with math/; every operation is one rounded double
// operation, none fused (tests are built with -ffp-contract=off too).
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <limits>

namespace zevra::test::models {

constexpr double fromBits(uint64_t bits) { return std::bit_cast<double>(bits); }
constexpr uint64_t toBits(double value) { return std::bit_cast<uint64_t>(value); }

inline constexpr double SHIFT = fromBits(0x4338000000000000);
inline constexpr double LN2_HI = fromBits(0x3FE62E42FEFA3800);
inline constexpr double LN2_LO = fromBits(0x3D2EF35793C76730);

inline double exponential(double x)
{
    constexpr double LOG2E = fromBits(0x3FF71547652B82FE);
    constexpr double EXP_MAX = fromBits(0x40862E42FEFA39EF);
    constexpr double EXP_MIN = fromBits(0xC0874910D52D3051);
    constexpr double coefficients[] = {
        fromBits(0x3E5AE9043CA87A40), fromBits(0x3E928A284098D813), fromBits(0x3EC71DE71651CE7A),
        fromBits(0x3EFA019A6AC02A7D), fromBits(0x3F2A01A017EEB164), fromBits(0x3F56C16C17F2BF99),
        fromBits(0x3F811111111173CA), fromBits(0x3FA5555555552115), fromBits(0x3FC5555555555540),
        fromBits(0x3FE0000000000005),
    };
    constexpr int32_t minScale = -1022 * (1 << 20);
    constexpr int32_t maxScale = 1023 * (1 << 20);
    constexpr uint32_t exponentBias = 0x3FF00000;

    if (x != x)
        return x;

    double t = x * LOG2E;
    t = t + SHIFT;

    const int32_t e = int32_t(uint32_t(toBits(t)) << 20);
    const int32_t e1 = e < minScale ? minScale : std::min(e, maxScale);
    const int32_t e2 = int32_t(uint32_t(e) - uint32_t(e1));
    const double s1 = fromBits(uint64_t(uint32_t(e1) + exponentBias) << 32);
    const double s2 = fromBits(uint64_t(uint32_t(e2) + exponentBias) << 32);

    const double k = t - SHIFT;
    double r = x - k * LN2_HI;
    r = r - k * LN2_LO;

    double p = coefficients[0];
    for (int i = 1; i < int(std::size(coefficients)); ++i)
        p = p * r + coefficients[i];
    p = p * r;
    p = p * r;
    p = p + r;

    double y = p * s1 + s1;
    y = y * s2;

    if (x > EXP_MAX)
        y = std::numeric_limits<double>::infinity();
    if (x < EXP_MIN)
        y = 0.0;
    return y;
}

inline double logarithm(double x)
{
    constexpr uint64_t MANT_MASK = 0x000FFFFFFFFFFFFF;
    constexpr uint64_t ONE_BITS = 0x3FF0000000000000;
    constexpr double SQRT2 = fromBits(0x3FF6A09E667F3BCD);
    constexpr double DEFAULT_NAN = fromBits(0xFFF8000000000000);
    constexpr double coefficients[] = {
        fromBits(0xBF9CC4EC078138E3), fromBits(0x3FB0266CD08DB2F2), fromBits(0xBFB1654764F478EC),
        fromBits(0x3FAEA17E14773369), fromBits(0xBFAEED2E2BB64B2E), fromBits(0x3FB0F23916A44515),
        fromBits(0xBFB25480A82633AF), fromBits(0x3FB3B4ED39194B87), fromBits(0xBFB554D5ACD502AB),
        fromBits(0x3FB745980F3FB889), fromBits(0xBFB9999C5BE751E3), fromBits(0x3FBC71C90DB06248),
        fromBits(0xBFBFFFFFFBD8606D), fromBits(0x3FC249248DAE4B2A), fromBits(0xBFC55555554A6A2B),
        fromBits(0x3FC9999999A43E4F), fromBits(0xBFD00000000013C7), fromBits(0x3FD5555555555103),
        fromBits(0xBFDFFFFFFFFFFFF2),
    };

    const uint64_t X = toBits(x);
    int e;
    uint64_t R;
    if (X < (uint64_t(1) << 52)) {
        const int c = std::countl_zero(X) - 11;
        e = -1022 - c;
        R = X << (c & 63);
    } else {
        e = int((X >> 52) & 0x7FF) - 1023;
        R = X;
    }

    double m = fromBits((R & MANT_MASK) | ONE_BITS);
    if (m >= SQRT2) {
        m = m * 0.5;
        e = e + 1;
    }
    const double f = m - 1.0;

    double q = coefficients[0];
    for (int i = 1; i < int(std::size(coefficients)); ++i)
        q = q * f + coefficients[i];
    q = q * f;
    q = q * f;
    q = q + f;

    const double k = double(e);
    double y = q + k * LN2_LO;
    y = y + k * LN2_HI;

    if (X >> 63)
        return DEFAULT_NAN;
    if (x == 0.0)
        return -std::numeric_limits<double>::infinity();
    if (!(x < std::numeric_limits<double>::infinity()))
        return x;
    return y;
}

struct Reduction {
    uint64_t quadrant;
    double r, z;
};

inline Reduction reduceQuarterPeriods(double x)
{
    constexpr double TWO_OVER_PI = fromBits(0x3FE45F306DC9C883);
    constexpr double P1 = fromBits(0x3FF921FB54440000);
    constexpr double P2 = fromBits(0xBD868C234C4C8000);
    constexpr double P3 = fromBits(0x3B09D747F23E32ED);
    double t = x * TWO_OVER_PI;
    t = t + SHIFT;
    const uint64_t quadrant = toBits(t) & 3;
    const double k = t - SHIFT;
    const double r1 = x - k * P1;
    const double p2 = k * P2;
    const double p3 = k * P3;
    const double s = r1 + p2;
    const double e = s - r1;
    double c = p2 - e;
    c = c + p3;
    const double r = s + c;
    return {quadrant, r, r * r};
}

inline double cosinePolynomial(double z)
{
    double v = fromBits(0x3E21EE9DF6693F7E) - z * fromBits(0x3DA8FA87EF79AE3F);
    v = v * z - fromBits(0x3E927E4F7F65104F);
    v = v * z + fromBits(0x3EFA01A019C94874);
    v = v * z - fromBits(0x3F56C16C16C15038);
    v = v * z + fromBits(0x3FA555555555554B);
    v = v * z - 0.5;
    return v * z + 1.0;
}

inline double sinePolynomial(double z, double r)
{
    double v = z * fromBits(0x3DE5D8711D281543) - fromBits(0x3E5AE5E38936D046);
    v = v * z + fromBits(0x3EC71DE3535C8A8A);
    v = v * z - fromBits(0x3F2A01A019BB92C0);
    v = v * z + fromBits(0x3F8111111110F51E);
    v = v * z - fromBits(0x3FC5555555555546);
    v = v * z;
    v = v * r;
    return v + r;
}

inline double flipSign(double v) { return fromBits(toBits(v) ^ 0x8000000000000000); }

inline double sine(double x)
{
    const Reduction reduced = reduceQuarterPeriods(x);
    const double v = (reduced.quadrant & 1) ? cosinePolynomial(reduced.z) : sinePolynomial(reduced.z, reduced.r);
    return (reduced.quadrant & 2) ? flipSign(v) : v;
}

inline double tangent(double x)
{
    const Reduction reduced = reduceQuarterPeriods(x);
    const double c = cosinePolynomial(reduced.z);
    const double s = sinePolynomial(reduced.z, reduced.r);
    return (reduced.quadrant & 1) ? flipSign(c / s) : s / c;
}

} // namespace zevra::test::models
