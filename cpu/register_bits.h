// SPDX-License-Identifier: BSD-3-Clause
// Fields of CPUID registers, named by their bit numbers as the vendors' tables give them.
#pragma once

#include <cstdint>

namespace zevra {

// Bits high..low of value, shifted down.
[[gnu::always_inline]] constexpr uint32_t bits(uint32_t value, int high, int low)
{
    return (value >> low) & (0xFFFFFFFFu >> (31 - (high - low)));
}

[[gnu::always_inline]] constexpr bool bit(uint64_t value, int n)
{
    return (value >> n) & 1;
}

} // namespace zevra
