// SPDX-License-Identifier: BSD-3-Clause
// A process that never calls zevLibrary_Init: the exports already compute (through the portable
// implementations) and the description is still empty.
#include <gtest/gtest.h>

#include "library/implementations.h"
#include "cpu/processor_info.h"
#include "library/slots.h"
#include "tests/support/computational_arguments.h"
#include "zevra.h"

namespace {

TEST(BeforeInit, SlotsHoldThePortableImplementations)
{
// Only addresses are compared, so no export runs here. The three dots take whatever a list entry
// carries after its name, and #name in the message tells which slot differs, since one expansion
// covers the whole list.
#define CHECK(name, ...) EXPECT_EQ(zevra::slots.name, &zevra::portable::name) << #name;
    ZEVRA_COMPUTATIONAL_EXPORTS(CHECK)
#undef CHECK

    const zev64f x[3] = {0.0, 1.0, -0.0};
    // The exponential of 0.0 and of -0.0 is exactly 1, so those two results can be compared with
    // ==. The middle one is e, which no double holds exactly, and is left out.
    zev64f result[3] = {};
    EXPECT_EQ(zevMath_Exp_V64f_V64f(x, result, 3), zevStatusOk);
    EXPECT_EQ(result[0], 1.0);
    EXPECT_EQ(result[2], 1.0);
}

// Through its entry point, each export computes what its portable implementation computes when
// called directly: the slot the entry point jumps through is the export's own, and it already
// holds the portable implementation.
TEST(BeforeInit, EveryComputationalExportComputesThePortableResults)
{
    // Length 37 is 2 * 16 + 5, so work in blocks of 2, 4, 8 or 16 elements would leave a
    // remainder. Both argument sets are built from the same two numbers, so one call's output
    // cannot reach the other and any difference stems from the calls.
    for (const std::size_t length : {std::size_t(1), std::size_t(37)}) {
#define CHECK(name, ...)                                                                                  \
        {                                                                                            \
            zevra::test::ComputationalArguments exported(length, 17), portable(length, 17);          \
            EXPECT_EQ(exported.call(&::name), zevStatusOk) << #name;                                  \
            EXPECT_EQ(portable.call(&zevra::portable::name), zevStatusOk) << #name;                   \
            EXPECT_TRUE(exported == portable) << #name << ", length " << length;                      \
        }
        ZEVRA_COMPUTATIONAL_EXPORTS(CHECK)
#undef CHECK
    }
}

TEST(BeforeInit, DescriptionIsEmptyWithTheSignatureUnread)
{
    const zevra::ProcessorInfo& info = zevra::processorInfo;
    EXPECT_EQ(info.vendor, 0u);
    EXPECT_EQ(info.microarchitecture, 0u);
    // The OR is zero only if all three feature words are zero.
    EXPECT_EQ(info.isaFeatures | info.simdFeatures | info.systemFeatures, 0u);
    EXPECT_EQ(info.logicalCoresCount, 0u);
    EXPECT_EQ(info.preferenceChain, nullptr);
    EXPECT_EQ(info.signature.family, 0);
    EXPECT_EQ(info.signature.model, 0);
    // CPUID gives the base family and stepping four bits each and the processor type two, so 0xFF
    // cannot be a value read from the processor.
    EXPECT_EQ(info.signature.baseFamily, 0xFF);
    EXPECT_EQ(info.signature.stepping, 0xFF);
    EXPECT_EQ(info.signature.processorType, 0xFF);
}

TEST(BeforeInit, QueriesAnswerTheEmptyDescriptionButArchitectureX86)
{
    zevCpuArchitecture architecture = 0;
    ASSERT_EQ(zevLibrary_GetCpuArchitecture(&architecture), zevStatusOk);
    EXPECT_EQ(architecture, zevCpuArchitectureX86);

    // Starting from 99 exposes a query that returns zevStatusOk without writing its result: the
    // comparisons with 0 below would fail.
    zevCpuVendor vendor = 99;
    zevCpuMicroarchitecture code = 99;
    zev64u isa = 99, simd = 99, system = 99;
    zev32u count = 99;
    EXPECT_EQ(zevLibrary_GetCpuVendor(&vendor), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuMicroarchitecture(&code), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuIsaFeatures(&isa), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuSimdFeatures(&simd), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuSystemFeatures(&system), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetLogicalCoresCount(&count), zevStatusOk);
    EXPECT_EQ(vendor, 0u);
    EXPECT_EQ(code, 0u);
    EXPECT_EQ(isa | simd | system, 0u);
    EXPECT_EQ(count, 0u);
    // Levels 0 to 4 are all accepted before initialisation and report size 0, not an error.
    for (zev32u level = 0; level < 5; ++level) {
        zev32u data = 99, instruction = 99;
        EXPECT_EQ(zevLibrary_GetCpuDataCacheSize(level, &data), zevStatusOk);
        EXPECT_EQ(zevLibrary_GetCpuInstructionCacheSize(level, &instruction), zevStatusOk);
        EXPECT_EQ(data, 0u) << level;
        EXPECT_EQ(instruction, 0u) << level;
    }
}

} // namespace
