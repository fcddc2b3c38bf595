// SPDX-License-Identifier: BSD-3-Clause
// The nine processor queries: their pointer checks, the cache level table, and that each one
// answers with its field of the description.
#include <gtest/gtest.h>

#include <cstring>

#include "cpu/processor_info.h"
#include "zevra.h"

namespace {

// Restores the library's description after a test that writes a made-up one.
class Queries : public testing::Test {
protected:
    // The whole description is copied by value, so a test may overwrite any field or clear the
    // cache table. gtest runs TearDown even after a failed expectation in the body, so made-up
    // values do not leak into later tests in the same process, such as QueriesAfterInit.
    void SetUp() override { saved = zevra::processorInfo; }
    void TearDown() override { zevra::processorInfo = saved; }

private:
    zevra::ProcessorInfo saved;
};

TEST_F(Queries, NullOutputIsRejected)
{
    EXPECT_EQ(zevLibrary_GetCpuArchitecture(nullptr), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetCpuVendor(nullptr), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetCpuMicroarchitecture(nullptr), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetCpuIsaFeatures(nullptr), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetCpuSimdFeatures(nullptr), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetCpuSystemFeatures(nullptr), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetLogicalCoresCount(nullptr), zevStatusNullPointer);
    // The pointer is checked before the level is looked at, for valid and invalid levels alike.
    for (zev32u level : {1u, 4u, 0xFFFFFFFFu}) {
        // Levels 4 and 0xFFFFFFFF have no cache behind them and give zevStatusOk with a valid
        // pointer (see CacheLevelTable), so a query that looked at the level first could return
        // early and fail here.
        EXPECT_EQ(zevLibrary_GetCpuDataCacheSize(level, nullptr), zevStatusNullPointer);
        EXPECT_EQ(zevLibrary_GetCpuInstructionCacheSize(level, nullptr), zevStatusNullPointer);
    }
}

TEST_F(Queries, CacheSizeOutputMustBe4ByteAlignedAndNothingIsWrittenOnFailure)
{
    // The 8-byte alignment makes offsets 1 to 3 certain to be misaligned for a zev32u. With 16
    // bytes, a mistaken 4-byte write at offset 3 ends at byte 6 and is still seen inside the
    // buffer.
    alignas(8) unsigned char buffer[16];
    for (int offset = 1; offset < 4; ++offset)
        for (zev32u level : {1u, 2u, 7u}) {
            // Refilled for each pair of offset and level. The pattern is not zero, so even a
            // written size of 0 would show. Level 7 is out of the table, and misalignment must
            // still win over it.
            std::memset(buffer, 0xAB, sizeof buffer);
            auto* misaligned = reinterpret_cast<zev32u*>(buffer + offset);
            EXPECT_EQ(zevLibrary_GetCpuDataCacheSize(level, misaligned), zevStatusMisalignedPointer) << offset;
            EXPECT_EQ(zevLibrary_GetCpuInstructionCacheSize(level, misaligned), zevStatusMisalignedPointer) << offset;
            for (unsigned char byte : buffer)
                EXPECT_EQ(byte, 0xAB);
        }
}

TEST_F(Queries, OtherQueriesAcceptAnyNonNullAddress)
{
    // They have no alignment requirement; copy through an unaligned address.
    zevra::processorInfo.vendor = zevCpuVendorVIA;
    // All eight bytes differ, so a truncated, shifted or byte-swapped copy cannot compare equal.
    zevra::processorInfo.isaFeatures = 0x0123456789ABCDEFull;
    zevra::processorInfo.logicalCoresCount = 0x01020304;
    alignas(8) unsigned char buffer[16] = {};
    EXPECT_EQ(zevLibrary_GetCpuVendor(reinterpret_cast<zevCpuVendor*>(buffer + 1)), zevStatusOk);
    zevCpuVendor vendor;
    // Read back with memcpy because dereferencing a misaligned pointer is undefined behaviour. The
    // three targets overlap (the 8 bytes at offset 3 cover 3 to 10, the 4 bytes at offset 5 cover
    // 5 to 8), so each value has to be copied out before the next query runs.
    std::memcpy(&vendor, buffer + 1, sizeof vendor);
    EXPECT_EQ(vendor, zevCpuVendorVIA);
    EXPECT_EQ(zevLibrary_GetCpuIsaFeatures(reinterpret_cast<zev64u*>(buffer + 3)), zevStatusOk);
    zev64u isa;
    std::memcpy(&isa, buffer + 3, sizeof isa);
    EXPECT_EQ(isa, 0x0123456789ABCDEFull);
    EXPECT_EQ(zevLibrary_GetLogicalCoresCount(reinterpret_cast<zev32u*>(buffer + 5)), zevStatusOk);
    zev32u count;
    std::memcpy(&count, buffer + 5, sizeof count);
    EXPECT_EQ(count, 0x01020304u);
}

TEST_F(Queries, EachAnswersItsOwnField)
{
    zevra::ProcessorInfo& info = zevra::processorInfo;
    // Each field gets a value of its own, so a query wired to a neighbouring field fails: simd
    // answered from isaFeatures would give 0x1111 instead of 0x2222.
    info.vendor = zevCpuVendorTransmeta;
    info.microarchitecture = zevCpuMicroarchitecturePiledriver;
    info.isaFeatures = 0x1111;
    info.simdFeatures = 0x2222;
    info.systemFeatures = 0x3333;
    info.logicalCoresCount = 12;

    zevCpuArchitecture architecture = 0;
    zevCpuVendor vendor = 0;
    zevCpuMicroarchitecture code = 0;
    // Zero differs from the feature masks and the core count set above, so a query that returns
    // zevStatusOk without writing is caught.
    zev64u isa = 0, simd = 0, system = 0;
    zev32u count = 0;
    EXPECT_EQ(zevLibrary_GetCpuArchitecture(&architecture), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuVendor(&vendor), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuMicroarchitecture(&code), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuIsaFeatures(&isa), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuSimdFeatures(&simd), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuSystemFeatures(&system), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetLogicalCoresCount(&count), zevStatusOk);
    // No field was set for the architecture: the answer is expected to be x86 whatever vendor the
    // description names.
    EXPECT_EQ(architecture, zevCpuArchitectureX86);
    EXPECT_EQ(vendor, zevCpuVendorTransmeta);
    EXPECT_EQ(code, zevCpuMicroarchitecturePiledriver);
    EXPECT_EQ(isa, 0x1111u);
    EXPECT_EQ(simd, 0x2222u);
    EXPECT_EQ(system, 0x3333u);
    EXPECT_EQ(count, 12u);
}

TEST_F(Queries, CacheLevelTable)
{
    zevra::CacheHierarchy& caches = zevra::processorInfo.caches;
    // Clears the sizes of the machine running the test, so the answers depend on the values below
    // alone.
    caches = {};
    caches.level0Instruction.size = 1;
    caches.level0Data.size = 2;
    caches.level1Instruction.size = 32768;
    caches.level1Data.size = 49152;
    caches.level2 = {1048576, 64, 8, 0}; // reported for both, unified or not
    caches.level3 = {33554432, 64, 16, 1};
    // 12288 appears in no expected row: the trace cache must not be reported as an instruction
    // cache at any of the levels tried.
    caches.traceCacheSize = 12288;

    // Rows read level, data, instruction, so level 0 is {0, 2, 1}. Levels 2 and 3 give one size to
    // both queries. Levels past 3 are no error but give size 0; 0xFFFFFFFF would be -1 in a signed
    // comparison and would slip under an upper limit.
    const struct {
        zev32u level, data, instruction;
    } cases[] = {
        {0, 2, 1}, {1, 49152, 32768}, {2, 1048576, 1048576}, {3, 33554432, 33554432}, {4, 0, 0}, {5, 0, 0}, {0xFFFFFFFF, 0, 0},
    };
    for (const auto& c : cases) {
        // A nonzero start makes the rows expecting 0 prove that the zero was really written.
        zev32u data = 0xDEAD, instruction = 0xDEAD;
        EXPECT_EQ(zevLibrary_GetCpuDataCacheSize(c.level, &data), zevStatusOk);
        EXPECT_EQ(zevLibrary_GetCpuInstructionCacheSize(c.level, &instruction), zevStatusOk);
        EXPECT_EQ(data, c.data) << "level " << c.level;
        EXPECT_EQ(instruction, c.instruction) << "level " << c.level;
    }
}

TEST(QueriesAfterInit, AnswerTheIdentifiedProcessor)
{
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    const zevra::ProcessorInfo& info = zevra::processorInfo;
    // The starting values cannot pass by accident: data2 and instruction2 begin unequal, so two
    // queries that wrote nothing would fail the comparison below.
    zevCpuVendor vendor = 99;
    zev32u count = 0, data2 = 0, instruction2 = 1, level1 = 0;
    EXPECT_EQ(zevLibrary_GetCpuVendor(&vendor), zevStatusOk);
    EXPECT_EQ(vendor, info.vendor);
    EXPECT_EQ(zevLibrary_GetLogicalCoresCount(&count), zevStatusOk);
    // The exact count depends on the machine, so just the lower limit is checked.
    EXPECT_GE(count, 1u);
    EXPECT_EQ(zevLibrary_GetCpuDataCacheSize(2, &data2), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuInstructionCacheSize(2, &instruction2), zevStatusOk);
    EXPECT_EQ(data2, instruction2);
    EXPECT_EQ(zevLibrary_GetCpuDataCacheSize(1, &level1), zevStatusOk);
    EXPECT_EQ(level1, info.caches.level1Data.size);
    zev64u simd = 0;
    EXPECT_EQ(zevLibrary_GetCpuSimdFeatures(&simd), zevStatusOk);
    // SSE2 is part of the x86-64 baseline, so a 64-bit x86 processor has this bit whatever its
    // model.
    EXPECT_TRUE(simd & ZEV_FEATURE_MASK(zevX86SimdFeatureSSE2));
}

} // namespace
