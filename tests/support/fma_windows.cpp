// SPDX-License-Identifier: BSD-3-Clause
// fma and fmaf for the Windows tests. The C runtime of MinGW-w64 (libmingwex) computes fma as
// products of split halves added in double precision, which is not rounded once: the tests' models
// of fused kernels and ScalarFused (simd/scalar.h) would disagree with the processor's fused
// instructions. Defined here, these take the place of the runtime's in every test program.
//
// Where the processor has FMA3 they are its instructions. Elsewhere they are emulated with
// rounding to odd (Boldo and Melquiond, "Emulation of FMA and correctly rounded sums: proved
// algorithms using rounding to odd", IEEE Transactions on Computers 57(4), 2008): fmaf always
// exactly, fma wherever the product of its operands neither overflows nor underflows.
#include <cpuid.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "tests/support/fma_emulation.h"

namespace zevra::test {
namespace {

// x + y exactly as s + e (Knuth's two-sum; no overflow).
struct Sum {
    double s, e;
};
Sum twoSum(double x, double y)
{
    const double s = x + y;
    const double t = s - x;
    return {s, (x - (s - t)) + (y - t)};
}

// x * y exactly as p + e (Dekker's product with Veltkamp's split).
Sum twoProduct(double x, double y)
{
    const auto split = [](double v) {
        const double t = 134217729.0 * v; // 2^27 + 1
        const double high = t - (t - v);
        return Sum{high, v - high};
    };
    const double p = x * y;
    const Sum a = split(x), b = split(y);
    return {p, ((a.s * b.s - p) + a.s * b.e + a.e * b.s) + a.e * b.e};
}

// x + y rounded to odd: the sum rounded toward zero, with its last bit set where it is inexact.
double addRoundedToOdd(double x, double y)
{
    const Sum sum = twoSum(x, y);
    if (sum.e == 0 || !std::isfinite(sum.s))
        return sum.s;
    uint64_t bits = std::bit_cast<uint64_t>(sum.s);
    if ((sum.e < 0) != (sum.s < 0)) // rounded away from zero: one step back
        bits -= 1;
    return std::bit_cast<double>(bits | 1);
}

bool hasFma3()
{
    unsigned eax, ebx, ecx, edx;
    __cpuid(1, eax, ebx, ecx, edx);
    return (ecx >> 12) & 1;
}
const bool fma3 = hasFma3();

[[gnu::target("fma")]] double fma3Double(double a, double b, double c)
{
    return __builtin_fma(a, b, c);
}
[[gnu::target("fma")]] float fma3Float(float a, float b, float c)
{
    return __builtin_fmaf(a, b, c);
}

} // namespace

double emulatedFma(double a, double b, double c)
{
    // Zeros, infinities and NaNs: the product is exact or special, or the sum adds nothing to its
    // one rounding.
    if (a == 0 || b == 0 || c == 0 || !std::isfinite(a) || !std::isfinite(b) || !std::isfinite(c))
        return a * b + c;
    const Sum product = twoProduct(a, b);
    const Sum sum = twoSum(c, product.s);
    return sum.s + addRoundedToOdd(sum.e, product.e);
}

float emulatedFmaf(float a, float b, float c)
{
    // The product of two floats is exact in double precision; rounding the sum to odd there and
    // then to float rounds it once.
    return float(addRoundedToOdd(double(a) * double(b), double(c)));
}

} // namespace zevra::test

extern "C" double fma(double a, double b, double c)
{
    return zevra::test::fma3 ? zevra::test::fma3Double(a, b, c) : zevra::test::emulatedFma(a, b, c);
}

extern "C" float fmaf(float a, float b, float c)
{
    return zevra::test::fma3 ? zevra::test::fma3Float(a, b, c) : zevra::test::emulatedFmaf(a, b, c);
}
