// Constants of the elementary functions are given by their bit patterns, which are authoritative.
#pragma once

#include <bit>
#include <cstdint>

#include "zevra.h"

namespace zevra::math {

constexpr double fromBits(uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

constexpr uint64_t toBits(double value)
{
    return std::bit_cast<uint64_t>(value);
}

// 1.5 * 2^52: adding it to a double below 2^51 in magnitude rounds that double to an integer
// and leaves the integer in the low bits of the sum's bit pattern.
inline constexpr double SHIFT = fromBits(0x4338000000000000);

inline constexpr double LN2_HI = fromBits(0x3FE62E42FEFA3800); // 42 significant bits: k * LN2_HI is exact for |k| < 2^11
inline constexpr double LN2_LO = fromBits(0x3D2EF35793C76730); // ln 2 - LN2_HI

// The portable implementations compute one element at a time, in increasing index order; each
// element is read before its result is written, so the output may be the input array itself.
template <double (*function)(double)>
inline zevStatus everyElement(const zev64f* x, zev64f* result, zevSize length)
{
    for (zevSize i = 0; i < length; ++i)
        result[i] = function(x[i]);
    return zevStatusOk;
}

} // namespace zevra::math
