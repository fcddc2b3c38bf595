// SPDX-License-Identifier: BSD-3-Clause
// The feature bits of the machine that the tests, the benchmarks and the tools run on, as the
// compiler's own processor model reports them, in the library's feature-mask layout: whether a
// tuned row's kernel can run here.
#pragma once

#include <cstdint>
#include <string>

#include "library/dispatch.h"
#include "zevra.h"

namespace zevra::measure {

inline uint64_t thisMachineSimdFeatures()
{
    using namespace zevra::features;
    __builtin_cpu_init();
    uint64_t mask = 0;
    mask |= __builtin_cpu_supports("sse") ? SSE : 0;
    mask |= __builtin_cpu_supports("sse2") ? SSE2 : 0;
    mask |= __builtin_cpu_supports("sse3") ? SSE3 : 0;
    mask |= __builtin_cpu_supports("ssse3") ? ZEV_FEATURE_MASK(zevX86SimdFeatureSSSE3) : 0;
    mask |= __builtin_cpu_supports("sse4.1") ? SSE4_1 : 0;
    mask |= __builtin_cpu_supports("sse4.2") ? ZEV_FEATURE_MASK(zevX86SimdFeatureSSE4_2) : 0;
    mask |= __builtin_cpu_supports("avx") ? AVX : 0; // only where the system saves the AVX state
    mask |= __builtin_cpu_supports("avx2") ? AVX2 : 0; // likewise
    mask |= __builtin_cpu_supports("fma") ? FMA3 : 0; // likewise
    mask |= __builtin_cpu_supports("fma4") ? FMA4 : 0;
    return mask;
}

// Every x86-64 system saves the SSE registers; the compiler reports AVX only where the system
// saves the AVX registers as well.
inline uint64_t thisMachineSystemFeatures()
{
    using namespace zevra::features;
    __builtin_cpu_init();
    return OsSSE | (__builtin_cpu_supports("avx") ? OsAVX : 0);
}

// AVX-512's F, CD, DQ, BW and VL, and their registers saved: the compiler reports each subset only
// where the system saves the mask and ZMM registers.
inline bool thisMachineHasAvx512()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512cd") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl");
}

inline uint64_t thisMachineExtensionFeatures()
{
    using namespace zevra::features;
    return thisMachineHasAvx512() ? AVX512 | OsAVX512 : 0;
}

// Whether the kernel of this row can run here: the row's masks are covered by this machine's.
inline bool runsOnThisMachine(const RowKind& kind)
{
    return kind.isaFeatures == 0 && (kind.simdFeatures & ~thisMachineSimdFeatures()) == 0 &&
           (kind.systemFeatures & ~thisMachineSystemFeatures()) == 0 &&
           (kind.extensionFeatures & ~thisMachineExtensionFeatures()) == 0;
}

template <class Function>
bool runsOnThisMachine(const DispatchEntry<Function>& row)
{
    return runsOnThisMachine(*row.kind);
}

// Whether this machine runs code built for an instruction set: "sse2", "sse4.1", "avx", "avx2",
// "avx512" (the subsets of the AVX-512 rows), or "fma" (FMA3 with AVX, what the FMA3 twins of the
// Bulldozer kernels need).
inline bool thisMachineRuns(const char* instructionSet)
{
    __builtin_cpu_init();
    const std::string name = instructionSet;
    if (name == "sse2")
        return __builtin_cpu_supports("sse2");
    if (name == "sse4.1")
        return __builtin_cpu_supports("sse4.1");
    if (name == "avx")
        return __builtin_cpu_supports("avx");
    if (name == "avx2")
        return __builtin_cpu_supports("avx2");
    if (name == "avx512")
        return thisMachineHasAvx512();
    if (name == "fma")
        return __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
    return false;
}

} // namespace zevra::measure
