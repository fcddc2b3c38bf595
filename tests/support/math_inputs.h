// SPDX-License-Identifier: BSD-3-Clause
// Inputs for exp, log, sin and tan that reach every path of the four functions.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

namespace zevra::test {

// Inputs that reach every path of the four functions: random bit patterns (every exponent, NaN
// payloads), subnormals, the special values, and the stretches where the functions turn: the
// overflow and underflow thresholds of exp, mantissas around sqrt(2) and values around 1 for log,
// multiples of pi/2 and huge arguments for sin and tan.
inline std::vector<double> mathInputs(std::size_t count, uint64_t seed)
{
    std::mt19937_64 random(seed);
    const auto uniform = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
    const auto nearBits = [&](uint64_t pattern) { return pattern + (random() % 65) - 32; }; // within 32 ulps
    const auto near = [&](uint64_t pattern) { return std::bit_cast<double>(nearBits(pattern)); };
    const uint64_t specials[] = {0, 0x8000000000000000, 0x7FF0000000000000, 0xFFF0000000000000, 0x7FF8000000000000,
                                 0xFFF8000000000000, 0x7FF0000000000001, 0xFFF0000000000001, 0x7FF4000000001234,
                                 0xFFFFFFFFFFFFFFFF, 0x0010000000000000, 0x8010000000000000, 0x7FEFFFFFFFFFFFFF,
                                 0xFFEFFFFFFFFFFFFF, 0x000FFFFFFFFFFFFF, 0x0000000000000001, 0x8000000000000001};
    std::vector<double> inputs(count);
    for (double& x : inputs) {
        const uint64_t bits = random();
        switch (random() % 12) {
        case 0: x = std::bit_cast<double>(specials[bits % std::size(specials)]); break;
        case 1: x = std::bit_cast<double>(bits & 0x800FFFFFFFFFFFFF); break;                       // subnormals
        case 2: x = near(0x40862E42FEFA39EF) * (bits & 1 ? 1 : -1); break;                       // +-EXP_MAX
        case 3: x = near(0xC0874910D52D3051); break;                                             // EXP_MIN
        case 4: x = std::bit_cast<double>((bits & 0xFFF0000000000000) | (nearBits(0x3FF6A09E667F3BCD) & 0x000FFFFFFFFFFFFF)); break; // mantissa ~ sqrt(2)
        case 5: x = 1.0 + uniform(-1e-3, 1e-3); break;
        case 6: x = uniform(-750.0, 750.0); break;
        case 7: x = std::round(uniform(-1e6, 1e6)) * 1.5707963267948966 + uniform(-1e-9, 1e-9); break;
        case 8: x = std::ldexp(uniform(-1.0, 1.0), int(bits % 80)); break;                       // up to 2^80
        case 9: x = uniform(-10.0, 10.0); break;
        default: x = std::bit_cast<double>(bits); break;
        }
    }
    return inputs;
}

} // namespace zevra::test
