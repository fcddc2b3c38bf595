// ln x, reference implementation. Every operation is one rounded double operation; none is fused.
//
// x = 2^e * m with m in [sqrt(2)/2, sqrt(2)) (subnormals normalised exactly first); ln(1 + f)
// with f = m - 1 is a degree-20 polynomial; the result adds e ln 2 in two parts.
#include <bit>
#include <iterator>
#include <limits>

#include "zevra.h"
#include "math/constants.h"

namespace zevra::portable {
namespace {
using namespace math;

constexpr uint64_t MANT_MASK = 0x000FFFFFFFFFFFFF;
constexpr uint64_t ONE_BITS = 0x3FF0000000000000;
constexpr double SQRT2 = fromBits(0x3FF6A09E667F3BCD);
constexpr double DEFAULT_NAN = fromBits(0xFFF8000000000000); // what 0.0 / 0.0 gives on x86-64

// Q20, Q19, ..., Q2: q(f) = f + f^2 (Q2 + Q3 f + ... + Q20 f^18).
constexpr double coefficients[] = {
    fromBits(0xBF9CC4EC078138E3), fromBits(0x3FB0266CD08DB2F2), fromBits(0xBFB1654764F478EC),
    fromBits(0x3FAEA17E14773369), fromBits(0xBFAEED2E2BB64B2E), fromBits(0x3FB0F23916A44515),
    fromBits(0xBFB25480A82633AF), fromBits(0x3FB3B4ED39194B87), fromBits(0xBFB554D5ACD502AB),
    fromBits(0x3FB745980F3FB889), fromBits(0xBFB9999C5BE751E3), fromBits(0x3FBC71C90DB06248),
    fromBits(0xBFBFFFFFFBD8606D), fromBits(0x3FC249248DAE4B2A), fromBits(0xBFC55555554A6A2B),
    fromBits(0x3FC9999999A43E4F), fromBits(0xBFD00000000013C7), fromBits(0x3FD5555555555103),
    fromBits(0xBFDFFFFFFFFFFFF2),
};

double logarithm(double x)
{
    const uint64_t X = toBits(x);

    int e;
    uint64_t R;
    if (X < (uint64_t(1) << 52)) { // +0 or a positive subnormal: move the leading one to bit 52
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
    q = q + f; // ln(1 + f)

    const double k = double(e);
    double y = q + k * LN2_LO;
    y = y + k * LN2_HI;

    if (X >> 63)
        return DEFAULT_NAN; // negative numbers, -0, -inf and NaNs with the sign bit
    if (x == 0.0)
        return -std::numeric_limits<double>::infinity();
    if (!(x < std::numeric_limits<double>::infinity()))
        return x; // +inf and NaNs without the sign bit, unchanged
    return y;
}

} // namespace

zevStatus zevMath_Log_V64f_V64f(const zev64f* x, zev64f* result, zevSize length)
{
    return math::everyElement<logarithm>(x, result, length);
}

} // namespace zevra::portable
