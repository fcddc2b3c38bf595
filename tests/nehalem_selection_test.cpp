// SPDX-License-Identifier: BSD-3-Clause
// Which processors run the Nehalem element-wise kernels: those whose preference chain reaches
// Nehalem before any other generation of the export's table and that have the features of the
// kernel's row, SSE4.1 for the widening Add and Subtract and for three Multiply kernels, no more
// than SSE2 for the others. The processors are described by hand, with the feature masks and the
// chain that identification gives them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/computational_exports.h"
#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "library/implementations.h"
#include "library/slots.h"

namespace {
using namespace zevra::features;

constexpr uint64_t SSSE3 = ZEV_FEATURE_MASK(zevX86SimdFeatureSSSE3);
constexpr uint64_t SSE4_2 = ZEV_FEATURE_MASK(zevX86SimdFeatureSSE4_2);
constexpr uint64_t SSE4A = ZEV_FEATURE_MASK(zevX86SimdFeatureSSE4A);
constexpr uint64_t AVX2 = ZEV_FEATURE_MASK(zevX86SimdFeatureAVX2);
constexpr uint64_t FMA3 = ZEV_FEATURE_MASK(zevX86SimdFeatureFMA3);
constexpr uint64_t XOP = ZEV_FEATURE_MASK(zevX86SimdFeatureXOP);

struct Processor {
    const char* name;
    zevCpuMicroarchitecture microarchitecture;
    uint64_t simdFeatures;
    uint64_t systemFeatures;
};

constexpr uint64_t upToSse42 = SSE | SSE2 | SSE3 | SSSE3 | SSE4_1 | SSE4_2;
constexpr Processor nehalem{"Nehalem", zevCpuMicroarchitectureNehalem, upToSse42, OsSSE};
constexpr Processor sandyBridge{"Sandy Bridge", zevCpuMicroarchitectureSandyBridge, upToSse42 | AVX, OsSSE | OsAVX};
constexpr Processor haswell{"Haswell", zevCpuMicroarchitectureHaswell, upToSse42 | AVX | AVX2 | FMA3, OsSSE | OsAVX};
constexpr Processor haswellWithoutOsAvx{"Haswell, AVX state not saved", zevCpuMicroarchitectureHaswell,
                                        upToSse42 | AVX | AVX2 | FMA3, OsSSE};
constexpr Processor piledriver{"Piledriver", zevCpuMicroarchitecturePiledriver,
                               upToSse42 | SSE4A | AVX | XOP | FMA3 | FMA4, OsSSE | OsAVX};
constexpr Processor k10{"K10", zevCpuMicroarchitectureK10, SSE | SSE2 | SSE3 | SSE4A, OsSSE};
constexpr Processor bonnell{"Bonnell", zevCpuMicroarchitectureBonnell, SSE | SSE2 | SSE3 | SSSE3, OsSSE};
constexpr Processor nehalemWithoutOsSse{"Nehalem, SSE state not saved", zevCpuMicroarchitectureNehalem, upToSse42, 0};

// The kernels of the rows that require SSE4.1.
const std::set<std::string> needingSse41 = {
    "zevCore_Add_V8uV8u_V16u",        "zevCore_Subtract_V8uV8u_V16u",   "zevCore_Add_V8sV8s_V16s",
    "zevCore_Subtract_V8sV8s_V16s",   "zevCore_Add_V16uV16u_V32u",      "zevCore_Subtract_V16uV16u_V32u",
    "zevCore_Add_V16sV16s_V32s",      "zevCore_Subtract_V16sV16s_V32s", "zevCore_Add_V32uV32u_V64u",
    "zevCore_Subtract_V32uV32u_V64u", "zevCore_Add_V32sV32s_V64s",      "zevCore_Subtract_V32sV32s_V64s",
    "zevCore_Multiply_V32uV32u_V32u", "zevCore_Multiply_V32uV32u_V64u", "zevCore_Multiply_V32sV32s_V64s"};

zevra::Slots selectedFor(const Processor& processor)
{
    zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
    info.microarchitecture = processor.microarchitecture;
    info.simdFeatures = processor.simdFeatures;
    info.systemFeatures = processor.systemFeatures;
    info.preferenceChain = zevra::preferenceChainOf(processor.microarchitecture);
    zevra::Slots slots{};
    zevra::selectImplementations(info, slots);
    return slots;
}

// The implementation of the table's Nehalem row; null when it has none.
template <class Function>
Function* nehalemKernel(zevra::DispatchTable<Function> table)
{
    for (const auto& row : zevra::tunedRows(table))
        if (row.kind->generation == &zevra::generations::nehalem)
            return row.implementation;
    return nullptr;
}

// Whether the table has a row of a generation that the processor's chain names before Nehalem:
// that row's kernel is chosen first, where the processor has its features.
template <class Function>
bool preferredOverNehalem(zevra::DispatchTable<Function> table, const Processor& processor)
{
    for (const zevCpuMicroarchitecture* code = zevra::preferenceChainOf(processor.microarchitecture);
         *code != 0 && *code != zevCpuMicroarchitectureNehalem; ++code)
        for (const auto& row : zevra::tunedRows(table))
            if (row.kind->generation->microarchitecture == *code)
                return true;
    return false;
}

void expectNehalemKernels(const Processor& processor, bool sse41Kernels, bool otherKernels)
{
    const zevra::Slots slots = selectedFor(processor);
    int kernels = 0;
#define CHECK(function, ...)                                                                             \
    if (const auto kernel = nehalemKernel(zevra::tables::function)) {                                     \
        const bool expected = needingSse41.count(#function) ? sse41Kernels : otherKernels;               \
        if (!preferredOverNehalem(zevra::tables::function, processor)) {                                 \
            EXPECT_EQ(slots.function, expected ? kernel : &zevra::portable::function)                    \
                << processor.name << ": " #function " should run its " << (expected ? "Nehalem kernel" : "portable code"); \
        }                                                                                                \
        ++kernels;                                                                                       \
    }
    ZEVRA_ELEMENTWISE_EXPORTS(CHECK)
#undef CHECK
    EXPECT_EQ(kernels, 32);
}

TEST(NehalemElementwiseSelection, ProcessorsWhoseChainsReachNehalemRunEveryKernel)
{
    expectNehalemKernels(nehalem, true, true);
    expectNehalemKernels(sandyBridge, true, true);
    expectNehalemKernels(haswell, true, true);
    expectNehalemKernels(haswellWithoutOsAvx, true, true); // only the SSE state is needed
    expectNehalemKernels(piledriver, true, true);
}

TEST(NehalemElementwiseSelection, K10RunsTheKernelsThatNeedNoSse41)
{
    expectNehalemKernels(k10, false, true);
}

TEST(NehalemElementwiseSelection, NoKernelWhereTheChainOrTheSseStateIsMissing)
{
    expectNehalemKernels(bonnell, false, false); // its chain stops at Saltwell
    expectNehalemKernels(nehalemWithoutOsSse, false, false);
}

} // namespace
