// SPDX-License-Identifier: BSD-3-Clause
// Caches from hand-made dumps: leaf-2 descriptors, leaf 4, the AMD leaves, and which source
// wins when several describe the same cache.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "cpu/caches.h"
#include "cpu/vendor.h"
#include "tests/support/recorded.h"

namespace {
using zevra::CacheHierarchy;
using zevra::CacheInfo;
using zevra::ProcessorInfo;
using zevra::test::Dump;

constexpr uint32_t KB = 1024, MB = 1024 * KB;

void expectCache(const CacheInfo& cache, uint32_t size, uint8_t ways, uint16_t line, uint8_t unified, const char* what)
{
    EXPECT_EQ(cache.size, size) << what;
    EXPECT_EQ(cache.associativity, ways) << what;
    EXPECT_EQ(cache.lineSize, line) << what;
    EXPECT_EQ(cache.unified, unified) << what;
}

bool empty(const CacheInfo& cache)
{
    return cache.size == 0 && cache.lineSize == 0 && cache.associativity == 0 && cache.unified == 0;
}

ProcessorInfo withLeaf2(const char* vendor, uint32_t leaf1Eax, uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx)
{
    return Dump(2, vendor).leaf(1, leaf1Eax, 0, 0, 0).leaf(2, eax, ebx, ecx, edx).identify();
}

TEST(Caches, Leaf2Example)
{
    // 0x01 is the count; 0x50 and 0x5B (TLBs) change nothing.
    const ProcessorInfo info = withLeaf2("GenuineIntel", 0xF24, 0x665B5001, 0, 0, 0x007A7000);
    expectCache(info.caches.level1Data, 8 * KB, 4, 64, 0, "level 1 data");
    expectCache(info.caches.level2, 256 * KB, 8, 64, 1, "level 2");
    EXPECT_EQ(info.caches.traceCacheSize, 12288u);
    EXPECT_EQ(info.caches.traceCacheAssociativity, 8u);
    EXPECT_TRUE(empty(info.caches.level1Instruction));
    EXPECT_TRUE(empty(info.caches.level3));
    EXPECT_EQ(info.caches.prefetchSize, 0);
}

TEST(Caches, Leaf2RegisterWithBit31SetCarriesNoDescriptors)
{
    // 0x2C (32 KB data) and 0x7A (256 KB level 2) are valid descriptors, but their registers
    // have bit 31 set; the same bytes in EBX with bit 31 clear count.
    ProcessorInfo info = withLeaf2("GenuineIntel", 0x6F6, 0x80002C01, 0x00000000, 0, 0x80007A00);
    EXPECT_TRUE(empty(info.caches.level1Data));
    EXPECT_TRUE(empty(info.caches.level2));
    info = withLeaf2("GenuineIntel", 0x6F6, 0x00002C01, 0x80000000, 0, 0x00007A00);
    expectCache(info.caches.level1Data, 32 * KB, 8, 64, 0, "level 1 data");
    expectCache(info.caches.level2, 256 * KB, 8, 64, 1, "level 2");
}

TEST(Caches, Leaf2CountByteIsNotADescriptorButLaterEaxBytesAre)
{
    // AL = 0x06 would be an 8 KB instruction cache; in the first result it is the count.
    ProcessorInfo info = withLeaf2("GenuineIntel", 0x6F6, 0x00000001, 0x06, 0, 0);
    expectCache(info.caches.level1Instruction, 8 * KB, 4, 32, 0, "0x06 in EBX");
    info = withLeaf2("GenuineIntel", 0x6F6, 0x00000001, 0, 0, 0);
    EXPECT_TRUE(empty(info.caches.level1Instruction));
    // A count of 2: leaf 2 answers again (the same registers), and now AL = 0x02 is looked up
    // as a descriptor (none) while the other bytes apply once more.
    info = withLeaf2("GenuineIntel", 0x6F6, 0x00300002, 0, 0, 0);
    expectCache(info.caches.level1Instruction, 32 * KB, 8, 64, 0, "0x30");
    // A count that is itself a descriptor byte: 0x06 results, and from the second one on the
    // byte counts as descriptor 0x06 (8 KB instruction cache).
    info = withLeaf2("GenuineIntel", 0x6F6, 0x00000006, 0, 0, 0);
    expectCache(info.caches.level1Instruction, 8 * KB, 4, 32, 0, "AL of the later results");
    // A count of 0 processes nothing, not even this result.
    info = withLeaf2("GenuineIntel", 0x6F6, 0x00300000, 0x2C, 0, 0);
    EXPECT_TRUE(empty(info.caches.level1Instruction));
    EXPECT_TRUE(empty(info.caches.level1Data));
}

TEST(Caches, Descriptor49IsLevel3OnlyOnIntelFamily15Model6)
{
    const struct {
        const char* vendor;
        uint32_t leaf1Eax;
        bool level3;
    } cases[] = {
        {"GenuineIntel", 0x00000F65, true},  // family 15 model 6
        {"GenuineIntel", 0x00000F64, true},  // another stepping
        {"GenuineIntel", 0x00000F45, false}, // model 4
        {"GenuineIntel", 0x00010F65, false}, // extended model 1: model 0x16
        {"GenuineIntel", 0x000006F6, false}, // family 6 model 15
        {"AuthenticAMD", 0x00000F65, false}, // the same signature from another vendor
    };
    for (const auto& c : cases) {
        const ProcessorInfo info = withLeaf2(c.vendor, c.leaf1Eax, 0x00004901, 0, 0, 0);
        const CacheInfo& target = c.level3 ? info.caches.level3 : info.caches.level2;
        const CacheInfo& other = c.level3 ? info.caches.level2 : info.caches.level3;
        expectCache(target, 4 * MB, 16, 64, 1, c.vendor);
        EXPECT_TRUE(empty(other)) << c.vendor << std::hex << " " << c.leaf1Eax;
    }
}

TEST(Caches, Descriptor80IsCyrixUnifiedLevel1ElseLevel2)
{
    ProcessorInfo info = withLeaf2("CyrixInstead", 0x600, 0x00008001, 0, 0, 0);
    expectCache(info.caches.level1Instruction, 16 * KB, 4, 16, 1, "Cyrix level 1 instruction");
    expectCache(info.caches.level1Data, 16 * KB, 4, 16, 1, "Cyrix level 1 data");
    EXPECT_TRUE(empty(info.caches.level2));
    info = withLeaf2("GenuineIntel", 0x600, 0x00008001, 0, 0, 0);
    expectCache(info.caches.level2, 512 * KB, 8, 64, 1, "level 2");
    EXPECT_TRUE(empty(info.caches.level1Data));
}

TEST(Caches, EveryDescriptorOfTheTable)
{
    const struct {
        uint8_t code;
        int target; // 0 L1I, 1 L1D, 2 L2, 3 L3
        uint32_t size;
        uint8_t ways;
        uint16_t line;
    } table[] = {
        {0x06, 0, 8 * KB, 4, 32},  {0x08, 0, 16 * KB, 4, 32}, {0x09, 0, 32 * KB, 4, 64}, {0x30, 0, 32 * KB, 8, 64},
        {0x0A, 1, 8 * KB, 2, 32},  {0x0C, 1, 16 * KB, 4, 32}, {0x0D, 1, 16 * KB, 4, 64}, {0x0E, 1, 24 * KB, 6, 64},
        {0x2C, 1, 32 * KB, 8, 64}, {0x60, 1, 16 * KB, 8, 64}, {0x66, 1, 8 * KB, 4, 64},  {0x67, 1, 16 * KB, 4, 64},
        {0x68, 1, 32 * KB, 4, 64},
        {0x21, 2, 256 * KB, 8, 64}, {0x39, 2, 128 * KB, 4, 64}, {0x3A, 2, 192 * KB, 6, 64}, {0x3B, 2, 128 * KB, 2, 64},
        {0x3C, 2, 256 * KB, 4, 64}, {0x3D, 2, 384 * KB, 6, 64}, {0x3E, 2, 512 * KB, 4, 64}, {0x41, 2, 128 * KB, 4, 32},
        {0x42, 2, 256 * KB, 4, 32}, {0x43, 2, 512 * KB, 4, 32}, {0x44, 2, 1 * MB, 4, 32},   {0x45, 2, 2 * MB, 4, 32},
        {0x48, 2, 3 * MB, 12, 64},  {0x4E, 2, 6 * MB, 24, 64},  {0x78, 2, 1 * MB, 4, 64},   {0x79, 2, 128 * KB, 8, 64},
        {0x7A, 2, 256 * KB, 8, 64}, {0x7B, 2, 512 * KB, 8, 64}, {0x7C, 2, 1 * MB, 8, 64},   {0x7D, 2, 2 * MB, 8, 64},
        {0x7F, 2, 512 * KB, 2, 64}, {0x82, 2, 256 * KB, 8, 32}, {0x83, 2, 512 * KB, 8, 32}, {0x84, 2, 1 * MB, 8, 32},
        {0x85, 2, 2 * MB, 8, 32},   {0x86, 2, 512 * KB, 4, 64}, {0x87, 2, 1 * MB, 8, 64},
        {0x22, 3, 512 * KB, 4, 64}, {0x23, 3, 1 * MB, 8, 64},   {0x25, 3, 2 * MB, 8, 64},   {0x29, 3, 4 * MB, 8, 64},
        {0x46, 3, 4 * MB, 4, 64},   {0x47, 3, 8 * MB, 8, 64},   {0x4A, 3, 6 * MB, 12, 64},  {0x4B, 3, 8 * MB, 16, 64},
        {0x4C, 3, 12 * MB, 12, 64}, {0x4D, 3, 16 * MB, 16, 64}, {0xD0, 3, 512 * KB, 4, 64}, {0xD1, 3, 1 * MB, 4, 64},
        {0xD2, 3, 2 * MB, 4, 64},   {0xD6, 3, 1 * MB, 8, 64},   {0xD7, 3, 2 * MB, 8, 64},   {0xD8, 3, 4 * MB, 8, 64},
        {0xDC, 3, 1536 * KB, 12, 64}, {0xDD, 3, 3 * MB, 12, 64}, {0xDE, 3, 6 * MB, 12, 64}, {0xE2, 3, 2 * MB, 16, 64},
        {0xE3, 3, 4 * MB, 16, 64},  {0xE4, 3, 8 * MB, 16, 64},  {0xEA, 3, 12 * MB, 24, 64}, {0xEB, 3, 18 * MB, 24, 64},
        {0xEC, 3, 24 * MB, 24, 64},
    };
    bool listed[256] = {};
    for (const auto& d : table) {
        listed[d.code] = true;
        CacheHierarchy caches{};
        zevra::applyCacheDescriptor(d.code, zevCpuVendorIntel, zevra::decodeSignature(0x6F6), caches);
        const CacheInfo* all[] = {&caches.level1Instruction, &caches.level1Data, &caches.level2, &caches.level3};
        for (int t = 0; t < 4; ++t)
            if (t == d.target)
                expectCache(*all[t], d.size, d.ways, d.line, t >= 2, "descriptor");
            else
                EXPECT_TRUE(empty(*all[t])) << std::hex << int(d.code);
        EXPECT_EQ(caches.traceCacheSize | caches.prefetchSize, 0u) << std::hex << int(d.code);
    }
    for (const auto& [code, uops] : {std::pair{0x70, 12288u}, {0x71, 16384u}, {0x72, 32768u}, {0x73, 65536u}}) {
        listed[code] = true;
        CacheHierarchy caches{};
        zevra::applyCacheDescriptor(uint8_t(code), zevCpuVendorIntel, zevra::decodeSignature(0xF24), caches);
        EXPECT_EQ(caches.traceCacheSize, uops);
        EXPECT_EQ(caches.traceCacheAssociativity, 8u);
    }
    for (const auto& [code, bytes] : {std::pair{0xF0, 64}, {0xF1, 128}}) {
        listed[code] = true;
        CacheHierarchy caches{};
        zevra::applyCacheDescriptor(uint8_t(code), zevCpuVendorIntel, zevra::decodeSignature(0x6F6), caches);
        EXPECT_EQ(caches.prefetchSize, bytes);
    }
    listed[0x49] = listed[0x80] = true;

    // Every other byte (TLB descriptors, 0xFF, 0x40 "no level 2", 0) leaves the record as it was.
    for (int code = 0; code < 256; ++code) {
        if (listed[code])
            continue;
        CacheHierarchy caches{};
        caches.level2 = {1, 2, 3, 4};
        zevra::applyCacheDescriptor(uint8_t(code), zevCpuVendorIntel, zevra::decodeSignature(0x6F6), caches);
        CacheHierarchy untouched{};
        untouched.level2 = {1, 2, 3, 4};
        EXPECT_EQ(std::memcmp(&caches, &untouched, sizeof caches), 0) << std::hex << code;
    }
}

// A leaf-4 subleaf: type, level, fully associative bit; ways, partitions, line and sets minus one.
zevra::CpuidRegisters leaf4(uint32_t type, uint32_t level, bool fully, uint32_t ways, uint32_t partitions, uint32_t line,
                            uint32_t sets)
{
    return {type | level << 5 | uint32_t(fully) << 9, (ways - 1) << 22 | (partitions - 1) << 12 | (line - 1), sets - 1, 0};
}

Dump withLeaf4(Dump dump, std::initializer_list<zevra::CpuidRegisters> subleaves)
{
    uint32_t i = 0;
    for (const auto& r : subleaves)
        dump.leaf(4, r.eax, r.ebx, r.ecx, r.edx, i++);
    return dump;
}

TEST(Caches, Leaf4ListsTheCachesUntilType0)
{
    const ProcessorInfo info =
        withLeaf4(Dump(4, "GenuineIntel").leaf(1, 0x306A9, 0, 0, 0),
                  {leaf4(1, 1, false, 8, 1, 64, 64), leaf4(2, 1, false, 8, 1, 64, 64), leaf4(3, 2, false, 8, 1, 64, 512),
                   leaf4(3, 3, false, 16, 1, 64, 8192), leaf4(0, 0, false, 1, 1, 1, 1), leaf4(3, 3, false, 2, 1, 64, 1)})
            .identify();
    expectCache(info.caches.level1Data, 32 * KB, 8, 64, 0, "level 1 data");
    expectCache(info.caches.level1Instruction, 32 * KB, 8, 64, 0, "level 1 instruction");
    expectCache(info.caches.level2, 256 * KB, 8, 64, 1, "level 2");
    expectCache(info.caches.level3, 8 * MB, 16, 64, 1, "level 3 (the subleaf after type 0 is not read)");
}

TEST(Caches, Leaf4SizeCountsPartitionsAndSkipsOtherCombinations)
{
    // Level 1 unified sets both level-1 caches; a level-2 data cache and level 4 are skipped.
    const ProcessorInfo info =
        withLeaf4(Dump(4, "GenuineIntel").leaf(1, 0x6F6, 0, 0, 0),
                  {leaf4(3, 1, false, 4, 2, 32, 64), leaf4(1, 2, false, 8, 1, 64, 512), leaf4(3, 4, false, 16, 1, 64, 65536),
                   leaf4(3, 2, true, 4, 1, 64, 1)})
            .identify();
    expectCache(info.caches.level1Data, 16 * KB, 4, 32, 1, "level 1 data (unified)");
    expectCache(info.caches.level1Instruction, 16 * KB, 4, 32, 1, "level 1 instruction (unified)");
    expectCache(info.caches.level2, 256, 255, 64, 1, "fully associative level 2");
    EXPECT_TRUE(empty(info.caches.level3));
}

TEST(Caches, Leaf4OverridesADescriptorAndLeaf0x80000006IsNotUsedOnIntel)
{
    // The descriptors say a 512 KB level 2 (0x7B), leaf 4 says 256 KB, and leaf 0x80000006
    // says 1 MB: on Intel, leaf 4 wins and 0x80000006 only fills a size nobody found.
    Dump dump = Dump(4, "GenuineIntel").leaf(1, 0x106A4, 0, 0, 0).leaf(2, 0x007B0001, 0, 0, 0);
    dump.leaf(0x80000000, 0x80000008, 0, 0, 0).leaf(0x80000006, 0, 0, 0x04008140, 0);
    const ProcessorInfo descriptorsOnly = Dump(dump).identify();
    expectCache(descriptorsOnly.caches.level2, 512 * KB, 8, 64, 1, "descriptor");
    const ProcessorInfo info = withLeaf4(dump, {leaf4(3, 2, false, 8, 1, 64, 512)}).identify();
    expectCache(info.caches.level2, 262144, 8, 64, 1, "leaf 4");

    // Neither descriptors nor leaf 4: leaf 0x80000006 sets the level-2 size, and on Intel no level 3.
    const ProcessorInfo fallback = Dump(4, "GenuineIntel")
                                       .leaf(0x80000000, 0x80000006, 0, 0, 0)
                                       .leaf(0x80000006, 0, 0, 0x01006040, 0x02009140)
                                       .identify();
    expectCache(fallback.caches.level2, 256 * KB, 8, 64, 0, "leaf 0x80000006");
    EXPECT_TRUE(empty(fallback.caches.level3));
}

TEST(Caches, AmdAssociativityEncoding)
{
    const uint8_t expected[16] = {0, 1, 2, 0, 4, 0, 8, 0, 16, 0, 32, 48, 64, 96, 128, 255};
    for (uint32_t code = 0; code < 16; ++code)
        EXPECT_EQ(zevra::decodeAmdAssociativity(code), expected[code]) << code;
}

TEST(Caches, AmdLeaves0x80000005And0x80000006)
{
    Dump dump = Dump(1, "AuthenticAMD").leaf(1, 0x100F42, 0, 0, 0).leaf(0x80000000, 0x80000006, 0, 0, 0);
    // Level 1: 64 KB 2-way 64-byte lines each; then 512 KB 16-way level 2 and a 6 MB 48-way
    // level 3 (EDX bits 31-18 count 512 KB).
    dump.leaf(0x80000005, 0, 0, 0x40020140, 0x40020140).leaf(0x80000006, 0, 0, 0x02008140, 0x0030B140);
    ProcessorInfo info = Dump(dump).identify();
    expectCache(info.caches.level1Data, 64 * KB, 2, 64, 0, "level 1 data");
    expectCache(info.caches.level1Instruction, 64 * KB, 2, 64, 0, "level 1 instruction");
    expectCache(info.caches.level2, 524288, 16, 64, 0, "level 2");
    expectCache(info.caches.level3, 6 * MB, 48, 64, 0, "level 3");

    // Fully associative: 0xFF in 0x80000005 stays 255, code 0xF in 0x80000006 gives 255.
    info = Dump(dump).leaf(0x80000005, 0, 0, 0x20FF0140, 0).leaf(0x80000006, 0, 0, 0x0200F140, 0).identify();
    EXPECT_EQ(info.caches.level1Data.associativity, 255);
    EXPECT_EQ(info.caches.level2.associativity, 255);
    EXPECT_EQ(info.caches.level2.size, 512 * KB);

    // Another vendor: 0x80000005 is AMD's only; 0x80000006 gives level 2 but no level 3.
    info = Dump(1, "CentaurHauls")
               .leaf(0x80000000, 0x80000006, 0, 0, 0)
               .leaf(0x80000005, 0, 0, 0x40020140, 0x40020140)
               .leaf(0x80000006, 0, 0, 0x04008140, 0x0030B140)
               .identify();
    EXPECT_TRUE(empty(info.caches.level1Data));
    expectCache(info.caches.level2, 1 * MB, 16, 64, 0, "VIA level 2");
    EXPECT_TRUE(empty(info.caches.level3));
}

// A 0x8000001D subleaf: type, level; ways, line and sets minus one (partitions ignored).
zevra::CpuidRegisters topology(uint32_t type, uint32_t level, uint32_t ways, uint32_t partitions, uint32_t line, uint32_t sets)
{
    return {type | level << 5, (ways - 1) << 22 | (partitions - 1) << 12 | (line - 1), sets - 1, 0};
}

TEST(Caches, AmdTopologyLeafOverridesTheOlderAmdLeaves)
{
    Dump dump = Dump(1, "AuthenticAMD").leaf(1, 0xA10F11, 0, 0, 0).leaf(0x80000000, 0x8000001D, 0, 0, 0);
    dump.leaf(0x80000005, 0, 0, 0x40020140, 0x40020140).leaf(0x80000006, 0, 0, 0x02008140, 0x0030B140);
    const zevra::CpuidRegisters subleaves[] = {topology(1, 1, 8, 1, 64, 64), topology(2, 1, 8, 1, 64, 64),
                                              topology(3, 2, 8, 1, 64, 2048), topology(3, 3, 16, 2, 64, 32768),
                                              topology(0, 0, 1, 1, 1, 1)};
    for (uint32_t i = 0; i < std::size(subleaves); ++i)
        dump.leaf(0x8000001D, subleaves[i].eax, subleaves[i].ebx, subleaves[i].ecx, 0, i);

    // Without the topology-extensions bit (0x80000001 ECX bit 22) the leaf is not read.
    ProcessorInfo info = Dump(dump).identify();
    expectCache(info.caches.level2, 512 * KB, 16, 64, 0, "level 2 from 0x80000006");

    info = dump.leaf(0x80000001, 0, 0, 1u << 22, 0).identify();
    expectCache(info.caches.level1Data, 32 * KB, 8, 64, 0, "level 1 data");
    expectCache(info.caches.level1Instruction, 32 * KB, 8, 64, 0, "level 1 instruction");
    expectCache(info.caches.level2, 1 * MB, 8, 64, 0, "level 2");
    expectCache(info.caches.level3, 32 * MB, 16, 64, 0, "level 3 (partitions not counted)");

    // Only AMD reads it.
    const zevra::CpuidRegisters& l2 = subleaves[2];
    info = Dump(1, "GenuineIntel")
               .leaf(0x80000000, 0x8000001D, 0, 0, 0)
               .leaf(0x80000001, 0, 0, 1u << 22, 0)
               .leaf(0x8000001D, l2.eax, l2.ebx, l2.ecx, 0, 0)
               .identify();
    EXPECT_TRUE(empty(info.caches.level2));
}

TEST(Caches, OnTheBuildMachineTheTopologyLeafReplacesThePackageWideLevel3)
{
    // This KVM guest's leaf 0x80000006 counts 640 x 512 KB of level 3 (the whole package's,
    // with associativity code 9, which the encoding gives as 0); leaf 0x8000001D describes the
    // 32 MB, 16-way level 3 that this core shares, as sysfs does.
    const ProcessorInfo info = zevra::test::identifyDump("amd-zen4-epyc-kvm-build-machine.txt");
    expectCache(info.caches.level3, 32 * MB, 16, 64, 0, "from 0x8000001D");

    std::ifstream file(zevra::test::cpuidDumpPath("amd-zen4-epyc-kvm-build-machine.txt"));
    std::stringstream text;
    text << file.rdbuf();
    std::string withoutTopology = text.str();
    const std::string extended1 = "0x80000001 0x00: eax=0x00a10f11 ebx=0x40000000 ecx=0x004003f3";
    const std::size_t at = withoutTopology.find(extended1);
    ASSERT_NE(at, std::string::npos);
    withoutTopology.replace(at, extended1.size(), "0x80000001 0x00: eax=0x00a10f11 ebx=0x40000000 ecx=0x000003f3");
    const ProcessorInfo older = zevra::test::identify(zevra::RecordedProcessor::fromText(withoutTopology, "edited dump"));
    expectCache(older.caches.level3, 320 * MB, 0, 64, 0, "from 0x80000006");
    expectCache(older.caches.level2, 1 * MB, 8, 64, 0, "from 0x80000006");
}

TEST(Caches, ClflushLineAndRepeatedIdentificationKeepsWhatNoSourceMentions)
{
    const auto recorded = zevra::RecordedProcessor::fromText(Dump(1, "GenuineIntel").leaf(1, 0x6F6, 0x00000800, 0, 0).text(), "dump");
    ProcessorInfo info = zevra::unidentifiedProcessor();
    info.caches.level3 = {1234, 64, 4, 1};
    zevra::identifyProcessor(recorded.reader(), info);
    EXPECT_EQ(info.caches.clflushLineSize, 64);
    expectCache(info.caches.level3, 1234, 4, 64, 1, "untouched level 3");
}

TEST(Caches, SubleafWalksEndEvenIfTheProcessorNeverReportsType0)
{
    // A processor that ignores the subleaf and repeats one cache forever: identification still
    // returns, with that cache.
    struct Repeating {
        static zevra::CpuidRegisters cpuid(const void*, uint32_t leaf, uint32_t)
        {
            if (leaf == 0)
                return {4, 0x756E6547, 0x6C65746E, 0x49656E69}; // GenuineIntel
            if (leaf == 4)
                return leaf4(3, 2, false, 8, 1, 64, 512);
            return {0, 0, 0, 0};
        }
        static uint64_t xcr(const void*, uint32_t) { return 0; }
        static uint32_t count(const void*) { return 1; }
    };
    const zevra::ProcessorReader reader{Repeating::cpuid, Repeating::xcr, Repeating::count, nullptr};
    ProcessorInfo info = zevra::unidentifiedProcessor();
    zevra::identifyProcessor(reader, info);
    EXPECT_EQ(info.caches.level2.size, 256 * KB);
}

} // namespace
