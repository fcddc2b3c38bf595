// SPDX-License-Identifier: BSD-3-Clause
// What the files built for other instruction sets (tests/lanes/*.cpp) offer the tests: the lanes
// checks and Math instances of each lanes type. Only plain structs and functions cross this line:
// a template of the standard library instantiated in one of those files (a std::vector's, a
// std::string's) would be a weak symbol outside the files' own namespaces (base/target.h), and the
// linker could give the whole test program the copy compiled for AVX2 or FMA4.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zevra.h"

namespace zevra::test {

// The operands of the lanes checks: bit patterns of doubles and of 64-bit integers, and floats.
struct LanesInputs {
    static constexpr std::size_t count = 4096;
    uint64_t a[count], b[count], c[count], i[count], j[count];
    uint32_t fa[count], fb[count], fc[count];
};

// The first failures of a lanes check, and how many there were.
struct LanesReport {
    struct Failure {
        const char* lanes;
        const char* operation;
        std::size_t lane; // or the offset of a memory operation
        uint64_t actual, wanted;
        uint64_t operands[5];
    };
    static constexpr std::size_t kept = 20;
    Failure failures[kept];
    std::size_t count = 0;
};

using LanesCheck = void(const LanesInputs&, LanesReport&);
LanesCheck checkSse2Lanes, checkSse3Lanes, checkSse4_1Lanes, checkAvxLanes, checkAvx2Lanes, checkAvx512Lanes;

// A Math function instantiated over a lanes type, walked like a kernel (tests/lanes/math_instances.h).
using MathFunction = zevStatus(const zev64f*, zev64f*, zevSize);
struct MathInstances {
    const char* lanes;
    bool fused;
    MathFunction* const* functions; // in the order of mathInstanceNames
};
extern const MathInstances sse2MathInstances, sse4_1MathInstances, avxMathInstances, avx2MathInstances,
    avx512MathInstances;

} // namespace zevra::test

// The Bulldozer kernels' lanes, built as a Bulldozer source: with FMA4 in zevra::bulldozer (never
// run here), and as its FMA3 twin in zevra::bulldozer_fma3.
namespace zevra::bulldozer {
test::LanesCheck checkAvxFmaLanes;
extern const test::MathInstances avxFmaMathInstances;
} // namespace zevra::bulldozer
namespace zevra::bulldozer_fma3 {
test::LanesCheck checkAvxFmaLanes;
extern const test::MathInstances avxFmaMathInstances;
} // namespace zevra::bulldozer_fma3
