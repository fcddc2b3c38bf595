// SPDX-License-Identifier: BSD-3-Clause
// Every Math function of math/functions.h over a lanes type, with each of its variants (the
// reference's parameters and those the kernels state), walked like a kernel: the same source that
// the kernels instantiate, checked here against its scalar instantiation
// (tests/math_lanes_test.cpp). Included by the files built for each instruction set, so everything
// here has internal linkage.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "math/functions.h"
#include "math/walk.h"
#include "tests/lanes/lanes_checks.h"

namespace {
namespace math = zevra::math;
using zevra::test::MathFunction;

struct MathInstanceName {
    const char* function;
    const char* variant;
};

// Every function's variants, in the order of math/functions.h.
constexpr auto mathInstanceNames = [] {
#define ZEVRA_COUNT(exportName, name, ...) +std::size(math::name::variants)
    std::array<MathInstanceName, 0 ZEVRA_MATH_FUNCTIONS(ZEVRA_COUNT)> names{};
#undef ZEVRA_COUNT
    std::size_t n = 0;
#define ZEVRA_NAMES(exportName, f, ...)          \
    for (const auto& variant : math::f::variants) \
        names[n++] = {#f, variant.name};
    ZEVRA_MATH_FUNCTIONS(ZEVRA_NAMES)
#undef ZEVRA_NAMES
    return names;
}();
constexpr int mathInstanceCount = int(mathInstanceNames.size());

// The index of an instance, or -1.
constexpr int mathInstance(std::string_view function, std::string_view variant)
{
    for (int i = 0; i < mathInstanceCount; ++i)
        if (function == mathInstanceNames[std::size_t(i)].function && variant == mathInstanceNames[std::size_t(i)].variant)
            return i;
    return -1;
}

// Blocks of 5 vectors on a 32-byte boundary (64 for 8-lane vectors), so that every phase of the
// walk is reached by short arrays; 4-lane vectors stored as halves, as the 4-lane kernels store
// them.
template <class Path>
zevStatus walked(const zev64f* x, zev64f* result, zevSize length)
{
    using L = typename Path::Lanes;
    constexpr math::Blocks blocks{.vectors = 5, .alignment = L::lanes == 8 ? 64u : 32u, .halves = L::lanes == 4};
    return math::walk<blocks, Path>(x, result, length);
}

#define ZEVRA_INSTANCES(exportName, name, Path)                                                     \
    template <class L, std::size_t... i>                                                             \
    constexpr std::array<MathFunction*, sizeof...(i)> name##Instances(std::index_sequence<i...>)    \
    {                                                                                                \
        return {walked<math::Path<L, math::name::variants[i].variant>>...};                         \
    }
ZEVRA_MATH_FUNCTIONS(ZEVRA_INSTANCES)
#undef ZEVRA_INSTANCES

template <class L>
constexpr std::array<MathFunction*, mathInstanceNames.size()> instancesOver()
{
    std::array<MathFunction*, mathInstanceNames.size()> all{};
    std::size_t n = 0;
#define ZEVRA_APPEND(exportName, name, ...)                                                           \
    for (MathFunction* instance : name##Instances<L>(std::make_index_sequence<std::size(math::name::variants)>())) \
        all[n++] = instance;
    ZEVRA_MATH_FUNCTIONS(ZEVRA_APPEND)
#undef ZEVRA_APPEND
    return all;
}

// In the order of mathInstanceNames.
template <class L>
constexpr std::array<MathFunction*, mathInstanceNames.size()> mathInstancesOf = instancesOver<L>();

} // namespace
