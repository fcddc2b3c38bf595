// SPDX-License-Identifier: BSD-3-Clause
// Test inputs: random values of every element type, salted with the values that break
// arithmetic (zero, all ones, the extremes, signed zeros, infinities, NaNs, subnormals).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

namespace zevra::test {

template <class T>
std::vector<T> edgeValues()
{
    using L = std::numeric_limits<T>;
    if constexpr (std::is_same_v<T, float>) {
        return {0.0f, -0.0f, 1.0f, -1.0f, L::infinity(), -L::infinity(), L::quiet_NaN(),
                std::bit_cast<float>(0x7F800001u), std::bit_cast<float>(0xFFC01234u), // signalling, negative quiet
                L::denorm_min(), -L::denorm_min(), std::bit_cast<float>(0x007FFFFFu), L::min(), L::max(), -L::max()};
    } else if constexpr (std::is_same_v<T, double>) {
        return {0.0, -0.0, 1.0, -1.0, L::infinity(), -L::infinity(), L::quiet_NaN(),
                std::bit_cast<double>(0x7FF0000000000001u), std::bit_cast<double>(0xFFF8000000001234u),
                L::denorm_min(), -L::denorm_min(), std::bit_cast<double>(0x000FFFFFFFFFFFFFu), L::min(), L::max(), -L::max()};
    } else {
        return {T(0), T(1), T(-1), L::max(), L::min(), T(L::max() - 1), T(L::min() + 1)};
    }
}

// Uniformly random bit patterns (so every exponent, sign and NaN payload occurs), with an edge
// value in roughly one element of eight.
template <class T>
std::vector<T> randomValues(std::size_t count, uint64_t seed)
{
    std::mt19937_64 generator(seed);
    const std::vector<T> edges = edgeValues<T>();
    std::vector<T> values(count);
    for (T& value : values) {
        const uint64_t bits = generator();
        if ((bits & 7) == 0) {
            value = edges[(bits >> 3) % edges.size()];
        } else {
            const uint64_t pattern = generator();
            std::memcpy(&value, &pattern, sizeof value);
        }
    }
    return values;
}

template <class T>
auto bitsOf(T value)
{
    if constexpr (sizeof(T) == 1)
        return std::bit_cast<uint8_t>(value);
    else if constexpr (sizeof(T) == 2)
        return std::bit_cast<uint16_t>(value);
    else if constexpr (sizeof(T) == 4)
        return std::bit_cast<uint32_t>(value);
    else
        return std::bit_cast<uint64_t>(value);
}

} // namespace zevra::test
