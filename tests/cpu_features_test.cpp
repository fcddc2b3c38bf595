// SPDX-License-Identifier: BSD-3-Clause
// Feature masks from small hand-made dumps: one rule at a time, the operating-system support
// rule in its branches, the Padlock leaves and the logical processor count.
#include <gtest/gtest.h>

#include "cpu/features.h"
#include "tests/support/recorded.h"

namespace {
using zevra::ProcessorInfo;
using zevra::test::Dump;

// The argument is a bit number, not a mask. Being a plain int, it takes ISA, SIMD, system and
// extension numbers alike, so the compiler won't notice a SIMD feature compared with the ISA mask;
// each use has to pair them correctly.
constexpr uint64_t bitOf(int n) { return ZEV_FEATURE_MASK(n); }

// Set on every x86-64 processor, whatever CPUID says.
constexpr uint64_t alwaysIsa = bitOf(zevX86IsaFeatureCPUID) | bitOf(zevX86IsaFeatureRDTSC) | bitOf(zevX86IsaFeatureCMOV) |
                               bitOf(zevX86IsaFeatureCMPXCHG8B) | bitOf(zevX86IsaFeatureX86_64);
// These bits are removed from the found mask before a table row is compared, so the table can't
// show which rule set them; the empty processor checks them directly.
constexpr uint64_t alwaysSimd = bitOf(zevX86SimdFeatureSSE) | bitOf(zevX86SimdFeatureSSE2);
// Bits 0-4, expected even from a dump whose registers are all zero.
constexpr uint64_t alwaysSystem = 0x1F; // cycle counters, 64-bit address space and registers, misaligned access
// Kept apart from alwaysSystem because they depend on the dump: SSE is reported even for the empty
// processor, x87 needs its CPUID bit, and AVX needs the CPUID bits, leaf 13 and XCR0 to agree.
constexpr uint64_t osX87 = bitOf(zevX86SystemFeatureFPU), osSSE = bitOf(zevX86SystemFeatureSSE),
                   osAVX = bitOf(zevX86SystemFeatureAVX);

// The values 0, 1 and 2 index the array of found masks in the table test, so the order here and
// there must stay the same.
enum Mask { Isa, Simd, System };

// One register bit and the feature bits it alone sets (beyond those always set).
struct FeatureCase {
    // Printed when a case fails, so features that have two sources name the leaf to tell their
    // rows apart.
    const char* name;
    uint32_t leaf, subleaf;
    int reg; // 0 EAX .. 3 EDX
    int bit;
    // The mask that must hold the expected bits; the other two must gain nothing, apart from the
    // x87 state bit.
    Mask mask;
    // More than one bit where a register bit implies a second feature: 3dnow! also brings its
    // prefetch instructions.
    uint64_t expected;
};

// Positions in the register array, in the order EAX, EBX, ECX, EDX that leaf() is given. EAX has
// no constant because no row of the table sets a bit in it.
constexpr int EBX = 1, ECX = 2, EDX = 3;

// A feature that two leaves can report has a row for each, which proves that either bit is enough
// by itself. The AVX and AVX2 rows also show that the SIMD mask tells what the processor has,
// whether or not the system saves the registers.
const FeatureCase featureCases[] = {
    {"x87 (leaf 1)",       1, 0, EDX, 0, Isa, bitOf(zevX86IsaFeatureX87)},
    {"x87 (0x80000001)",   0x80000001, 0, EDX, 0, Isa, bitOf(zevX86IsaFeatureX87)},
    {"SYSENTER",           1, 0, EDX, 11, Isa, bitOf(zevX86IsaFeatureSYSENTER)},
    {"SYSCALL",            0x80000001, 0, EDX, 11, Isa, bitOf(zevX86IsaFeatureSYSCALL)},
    {"MSR (leaf 1)",       1, 0, EDX, 5, Isa, bitOf(zevX86IsaFeatureMSR)},
    {"MSR (0x80000001)",   0x80000001, 0, EDX, 5, Isa, bitOf(zevX86IsaFeatureMSR)},
    {"CLFLUSH",            1, 0, EDX, 19, Isa, bitOf(zevX86IsaFeatureCLFLUSH)},
    {"MONITOR",            1, 0, ECX, 3, Isa, bitOf(zevX86IsaFeatureMONITOR)},
    {"FXSAVE (leaf 1)",    1, 0, EDX, 24, Isa, bitOf(zevX86IsaFeatureFXSAVE)},
    {"FXSAVE (0x80000001)", 0x80000001, 0, EDX, 24, Isa, bitOf(zevX86IsaFeatureFXSAVE)},
    {"XSAVE",              1, 0, ECX, 26, Isa, bitOf(zevX86IsaFeatureXSAVE)},
    {"CMPXCHG16B",         1, 0, ECX, 13, Isa, bitOf(zevX86IsaFeatureCMPXCHG16B)},
    {"LAHF/SAHF",          0x80000001, 0, ECX, 0, Isa, bitOf(zevX86IsaFeatureLAHFSAHF64)},
    {"FSGSBASE",           7, 0, EBX, 0, Isa, bitOf(zevX86IsaFeatureFSGSBASE)},
    {"MOVBE",              1, 0, ECX, 22, Isa, bitOf(zevX86IsaFeatureMOVBE)},
    {"POPCNT",             1, 0, ECX, 23, Isa, bitOf(zevX86IsaFeaturePOPCNT)},
    {"LZCNT",              0x80000001, 0, ECX, 5, Isa, bitOf(zevX86IsaFeatureLZCNT)},
    {"BMI",                7, 0, EBX, 3, Isa, bitOf(zevX86IsaFeatureBMI)},
    {"BMI2",               7, 0, EBX, 8, Isa, bitOf(zevX86IsaFeatureBMI2)},
    {"TBM",                0x80000001, 0, ECX, 21, Isa, bitOf(zevX86IsaFeatureTBM)},
    {"RDRAND",             1, 0, ECX, 30, Isa, bitOf(zevX86IsaFeatureRDRAND)},
    {"AES",                1, 0, ECX, 25, Isa, bitOf(zevX86IsaFeatureAES)},
    {"PCLMULQDQ",          1, 0, ECX, 1, Isa, bitOf(zevX86IsaFeaturePCLMULQDQ)},
    {"RDTSCP",             0x80000001, 0, EDX, 27, Isa, bitOf(zevX86IsaFeatureRDTSCP)},
    {"LWP",                0x80000001, 0, ECX, 15, Isa, bitOf(zevX86IsaFeatureLWP)},
    // XTEST comes with either extension.
    {"HLE only",           7, 0, EBX, 4, Isa, bitOf(zevX86IsaFeatureHLE) | bitOf(zevX86IsaFeatureXTEST)},
    {"RTM only",           7, 0, EBX, 11, Isa, bitOf(zevX86IsaFeatureRTM) | bitOf(zevX86IsaFeatureXTEST)},
    {"RDSEED",             7, 0, EBX, 18, Isa, bitOf(zevX86IsaFeatureRDSEED)},
    {"ADX",                7, 0, EBX, 19, Isa, bitOf(zevX86IsaFeatureADX)},

    {"MMX (leaf 1)",       1, 0, EDX, 23, Simd, bitOf(zevX86SimdFeatureMMX)},
    {"MMX (0x80000001)",   0x80000001, 0, EDX, 23, Simd, bitOf(zevX86SimdFeatureMMX)},
    {"MMX+ (SSE bit)",     1, 0, EDX, 25, Simd, bitOf(zevX86SimdFeatureMMXPlus)},
    {"MMX+ (AMD)",         0x80000001, 0, EDX, 22, Simd, bitOf(zevX86SimdFeatureMMXPlus)},
    {"3dnow!",             0x80000001, 0, EDX, 31, Simd, bitOf(zevX86SimdFeature3dNow) | bitOf(zevX86SimdFeature3dNowPrefetch)},
    {"3dnow!+",            0x80000001, 0, EDX, 30, Simd, bitOf(zevX86SimdFeature3dNowPlus) | bitOf(zevX86SimdFeature3dNowPrefetch)},
    {"PREFETCHW alone",    0x80000001, 0, ECX, 8, Simd, bitOf(zevX86SimdFeature3dNowPrefetch)},
    {"SSE3",               1, 0, ECX, 0, Simd, bitOf(zevX86SimdFeatureSSE3)},
    {"SSSE3",              1, 0, ECX, 9, Simd, bitOf(zevX86SimdFeatureSSSE3)},
    {"SSE4.1",             1, 0, ECX, 19, Simd, bitOf(zevX86SimdFeatureSSE4_1)},
    {"SSE4.2",             1, 0, ECX, 20, Simd, bitOf(zevX86SimdFeatureSSE4_2)},
    {"SSE4A",              0x80000001, 0, ECX, 6, Simd, bitOf(zevX86SimdFeatureSSE4A)},
    {"AVX",                1, 0, ECX, 28, Simd, bitOf(zevX86SimdFeatureAVX)},
    {"AVX2",               7, 0, EBX, 5, Simd, bitOf(zevX86SimdFeatureAVX2)},
    {"XOP",                0x80000001, 0, ECX, 11, Simd, bitOf(zevX86SimdFeatureXOP)},
    {"F16C",               1, 0, ECX, 29, Simd, bitOf(zevX86SimdFeatureF16C)},
    {"FMA3",               1, 0, ECX, 12, Simd, bitOf(zevX86SimdFeatureFMA3)},
    {"FMA4",               0x80000001, 0, ECX, 16, Simd, bitOf(zevX86SimdFeatureFMA4)},

    {"misaligned SSE",     0x80000001, 0, ECX, 7, System, bitOf(zevX86SystemFeatureMisalignedSSE)},
};

// Each call builds a new dump, so a bit set for one case can't reach the next. The highest basic
// leaf is 7, which leaves leaf 13 out of range and keeps the AVX state bit off in every table
// case.
Dump emptyProcessor()
{
    // Every leaf the rules read is in range; leaf 0xC0000000 announces the Padlock leaf.
    return Dump(7, "GenuineIntel").leaf(0x80000000, 0x80000008, 0, 0, 0).leaf(0xC0000000, 0xC0000001, 0, 0, 0);
}

// Sets a single register bit in an otherwise empty dump and compares all three masks, so the test
// fails both when a feature is missing and when a bit turns up that doesn't belong to the case.
TEST(Features, EachRegisterBitSetsItsFeaturesAndNothingElse)
{
    // The baseline comes first: the loop below strips these same bits, and so would not notice if
    // one of them were lost.
    const ProcessorInfo nothing = emptyProcessor().identify();
    EXPECT_EQ(nothing.isaFeatures, alwaysIsa);
    EXPECT_EQ(nothing.simdFeatures, alwaysSimd);
    EXPECT_EQ(nothing.systemFeatures, alwaysSystem | osSSE); // SSE present, no OSXSAVE: counted as saved

    for (const FeatureCase& c : featureCases) {
        uint32_t registers[4] = {};
        // The shift has to be unsigned, since the 3dnow! row reaches bit 31.
        registers[c.reg] = 1u << c.bit;
        const ProcessorInfo info =
            emptyProcessor().leaf(c.leaf, registers[0], registers[1], registers[2], registers[3], c.subleaf).identify();
        // In the order of the Mask enum, with the baseline bits removed so that only what the case
        // added remains.
        const uint64_t found[] = {info.isaFeatures & ~alwaysIsa, info.simdFeatures & ~alwaysSimd,
                                  info.systemFeatures & ~(alwaysSystem | osSSE)};
        // The x87 bit has a second effect: without OSXSAVE the x87 state counts as saved as soon
        // as x87 is present. The mask is tested too because ISA and SIMD bit numbers overlap, so
        // the same value could belong to a SIMD feature.
        const uint64_t x87Saved = c.expected == bitOf(zevX86IsaFeatureX87) && c.mask == Isa ? osX87 : 0;
        for (int m = 0; m < 3; ++m)
            EXPECT_EQ(found[m], (m == c.mask ? c.expected : 0) | (m == System ? x87Saved : 0)) << c.name << ", mask " << m;
    }
}

// The opposite extreme to the empty processor: with every rule's input set, the masks must hold
// exactly the defined bits, so a rule writing to a stray position shows up here.
TEST(Features, NoBitOutsideTheDefinedOnesEvenWithEveryRegisterBitSet)
{
    // The highest basic leaf is 13, so that the declared register states are read and the AVX
    // state can count as saved.
    Dump dump(13, "CentaurHauls");
    for (uint32_t leaf : {1u, 7u, 0x80000001u, 0xC0000001u})
        dump.leaf(leaf, ~0u, ~0u, ~0u, ~0u);
    dump.leaf(0x80000000, 0x80000001, 0, 0, 0).leaf(0xC0000000, 0xC0000001, 0, 0, 0).leaf(13, ~0u, 0, 0, ~0u);
    // XCR0 has every state switched on. The count of four matters as well: a count of one would
    // add the single-thread bit to the system mask.
    const ProcessorInfo info = dump.identify(zevra::RecordedSettings{~0ull, 4});
    EXPECT_EQ(info.isaFeatures, (1ull << 37) - 1);            // bits 0-36
    // Bits 0-19 without EMMX and the Geode form of 3dnow!, which stay clear here although every
    // register bit is set.
    EXPECT_EQ(info.simdFeatures, ((1ull << 20) - 1) & ~(bitOf(zevX86SimdFeatureEMMX) | bitOf(zevX86SimdFeatureGeode3dNow)));
    EXPECT_EQ(info.systemFeatures, alwaysSystem | (((1ull << 41) - 1) & ~((1ull << 32) - 1))); // 0-4 and 32-40
}

TEST(Features, LeavesOutOfRangeAreNotRead)
{
    // Leaf 7 would say AVX2 and leaf 0xC0000001 the Padlock RNG, but the ranges exclude them.
    const ProcessorInfo info = Dump(6, "GenuineIntel")
                                   .leaf(7, 0, 1u << 5, 0, 0)
                                   .leaf(0xC0000000, 0xC0000000, 0, 0, 0)
                                   .leaf(0xC0000001, 0, 0, 0, 0xC)
                                   .identify();
    // Bit 5 of leaf 7 EBX sets AVX2 in the table above; here the highest basic leaf is 6, so it
    // must have no effect.
    EXPECT_EQ(info.simdFeatures, alwaysSimd);
    // 0xC sets bits 2 and 3, the random number generator both present and enabled, but the
    // announced maximum 0xC0000000 ends one leaf short of it.
    EXPECT_EQ(info.isaFeatures, alwaysIsa);
}

// Each unit has two neighbouring bits in EDX of leaf 0xC0000001: the lower says present, the upper
// enabled. The ISA mask follows the lower bit alone, the system mask needs both. For example, 3u
// << 6 sets bits 6 and 7 and gives ACE in both masks, while 1u << 7 gives it in neither.
TEST(Features, PadlockUnitsArePresentForIsaButCountForTheSystemOnlyWhenEnabled)
{
    const struct {
        uint32_t c1Edx;
        uint64_t isa, system;
    } cases[] = {
        {1u << 6, bitOf(zevX86IsaFeaturePadlockACE), 0},                                                // ACE present, disabled
        {3u << 6, bitOf(zevX86IsaFeaturePadlockACE), bitOf(zevX86SystemFeaturePadlockACE)},
        {1u << 7, 0, 0},                                                                                  // enabled but absent
        {1u << 8, bitOf(zevX86IsaFeaturePadlockACE2), 0},
        {3u << 8, bitOf(zevX86IsaFeaturePadlockACE2), bitOf(zevX86SystemFeaturePadlockACE2)},
        {1u << 2, bitOf(zevX86IsaFeaturePadlockRNG), 0},
        {3u << 2, bitOf(zevX86IsaFeaturePadlockRNG), bitOf(zevX86SystemFeaturePadlockRNG)},
        {1u << 10, bitOf(zevX86IsaFeaturePadlockPHE), 0},                                              // hash engine, disabled
        {3u << 10, bitOf(zevX86IsaFeaturePadlockPHE), bitOf(zevX86SystemFeaturePadlockPHE)},
        {1u << 12, bitOf(zevX86IsaFeaturePadlockPMM), 0},
        {3u << 12, bitOf(zevX86IsaFeaturePadlockPMM), bitOf(zevX86SystemFeaturePadlockPMM)},
    };
    // The leaves are asked of every vendor, not only VIA's.
    for (const char* vendor : {"CentaurHauls", "GenuineIntel", "  Shanghai  "})
        for (const auto& c : cases) {
            // The announced maximum lies above 0xC0000001, so a range check that accepted only an
            // exact match would fail here.
            const ProcessorInfo info =
                Dump(1, vendor).leaf(0xC0000000, 0xC0000004, 0, 0, 0).leaf(0xC0000001, 0, 0, 0, c.c1Edx).identify();
            EXPECT_EQ(info.isaFeatures & ~alwaysIsa, c.isa) << vendor << std::hex << " C1.EDX " << c.c1Edx;
            EXPECT_EQ(info.systemFeatures & ~(alwaysSystem | osSSE), c.system) << vendor << std::hex << " C1.EDX " << c.c1Edx;
        }

    // A real one: the Zhaoxin KX-6000G has its second encryption engine but not enabled.
    const ProcessorInfo zhaoxin = zevra::test::identifyDump("zhaoxin-lujiazui-kx-6000g.txt");
    EXPECT_TRUE(zhaoxin.isaFeatures & bitOf(zevX86IsaFeaturePadlockACE2));
    EXPECT_FALSE(zhaoxin.systemFeatures & bitOf(zevX86SystemFeaturePadlockACE2));
    // The first engine is enabled in the same dump, so the missing ACE2 system bit above can't
    // come from the whole leaf being skipped.
    EXPECT_TRUE(zhaoxin.systemFeatures & bitOf(zevX86SystemFeaturePadlockACE));
}

// The operating-system support rule for the x87, SSE and AVX register states.
TEST(Features, OperatingSystemSupportRule)
{
    // The only EDX bit these cases use. SSE needs none, because it counts as present on every
    // processor.
    constexpr uint32_t x87 = 1u << 0;                                     // L1.EDX
    constexpr uint32_t xsave = 1u << 26, osxsave = 1u << 27, avx = 1u << 28; // L1.ECX
    // AVX counts as saved only with XSAVE, OSXSAVE, AVX, leaf 13 in range, and state 2 both
    // declared and switched on. The x87 and SSE states count as saved by default and are lost only
    // when leaf 13 declares them and XCR0 leaves them off: with 0x7 declared and XCR0 0x5, state 1
    // is off and the SSE bit goes.
    const struct {
        const char* name;
        uint32_t maxBasic, ecx, edx;
        uint32_t leaf13Eax; // supported states
        // The states the operating system has switched on: bit 0 x87, bit 1 SSE, bit 2 AVX.
        uint64_t xcr0;
        uint64_t expected;
    } cases[] = {
        {"AVX without OSXSAVE", 13, xsave | avx, x87, 0x7, 0x7, osX87 | osSSE},
        {"OSXSAVE without XSAVE", 13, osxsave | avx, x87, 0x7, 0x7, osX87 | osSSE},
        {"XCR0 0x3, leaf 13 declaring 0-2", 13, xsave | osxsave | avx, x87, 0x7, 0x3, osX87 | osSSE},
        {"XCR0 0x7", 13, xsave | osxsave | avx, x87, 0x7, 0x7, osX87 | osSSE | osAVX},
        {"XCR0 0x7 but no AVX", 13, xsave | osxsave, x87, 0x7, 0x7, osX87 | osSSE},
        {"XCR0 0x7, no x87", 13, xsave | osxsave | avx, 0, 0x7, 0x7, osSSE | osAVX},
        // The AVX bit looks at the AVX state alone (a processor refuses this XCR0 anyway).
        {"SSE state declared, left off", 13, xsave | osxsave | avx, x87, 0x7, 0x5, osX87 | osAVX},
        {"x87 state declared, left off", 13, xsave | osxsave | avx, x87, 0x7, 0x6, osSSE | osAVX},
        {"states not declared count as saved", 13, xsave | osxsave | avx, x87, 0x4, 0x4, osX87 | osSSE | osAVX},
        {"AVX enabled but not declared", 13, xsave | osxsave | avx, x87, 0x3, 0x7, osX87 | osSSE},
        {"maximum basic leaf 12", 12, xsave | osxsave | avx, x87, 0x7, 0x7, osX87 | osSSE},
        {"maximum basic leaf 12, XCR0 0", 12, xsave | osxsave | avx, x87, 0x7, 0x0, osX87 | osSSE},
    };
    for (const auto& c : cases) {
        const ProcessorInfo info =
            Dump(c.maxBasic, "GenuineIntel").leaf(1, 0, 0, c.ecx, c.edx).leaf(13, c.leaf13Eax, 0, 0, 0).identify(zevra::RecordedSettings{c.xcr0, 0});
        // Only the three state bits are compared, so the other system bits don't have to be listed
        // in every case.
        EXPECT_EQ(info.systemFeatures & (osX87 | osSSE | osAVX), c.expected) << c.name;
    }
}

// AVX-512 for the library's own rows: the five subsets together, and the mask and ZMM states
// (XCR0 bits 5-7) declared and switched on beside the AVX state. Neither shows in the reported
// masks, which have no bit for them.
TEST(Features, Avx512ExtensionFeatures)
{
    using zevra::extensionAVX512, zevra::extensionOsAVX512;
    constexpr uint32_t xsave = 1u << 26, osxsave = 1u << 27, avx = 1u << 28; // L1.ECX
    constexpr uint32_t avx2 = 1u << 5, f = 1u << 16, dq = 1u << 17;          // L7.EBX
    constexpr uint32_t cd = 1u << 28, bw = 1u << 30, vl = 1u << 31;
    // The extension bit needs all five; a processor with only some of them gets nothing.
    constexpr uint32_t subsets = f | dq | cd | bw | vl;
    // Two separate bits: what the processor has, and whether the system saves the registers for
    // it.
    constexpr uint64_t has = bitOf(extensionAVX512), saved = bitOf(extensionOsAVX512);
    // 0xE7 is bits 0-2 and 5-7. The other XCR0 values each drop something: 0xC7 lacks bit 5, 0x67
    // bit 7 and 0xE3 bit 2, and any one of these loses the saved bit. The case without VL expects
    // 0 although every state is on, so the saved bit depends on the subsets too.
    const struct {
        const char* name;
        uint32_t ecx, leaf7Ebx, leaf13Eax;
        uint64_t xcr0;
        uint64_t expected;
    } cases[] = {
        {"all five, XCR0 0xE7", xsave | osxsave | avx, avx2 | subsets, 0xE7, 0xE7, has | saved},
        {"F, CD, DQ and BW without VL (and so on for each)", xsave | osxsave | avx, avx2 | (subsets & ~vl), 0xE7, 0xE7, 0},
        {"F alone, as the first Xeon Phi", xsave | osxsave | avx, avx2 | f | cd, 0xE7, 0xE7, 0},
        {"XCR0 0x7: the AVX state alone", xsave | osxsave | avx, avx2 | subsets, 0xE7, 0x7, has},
        {"XCR0 0xC7: no mask registers", xsave | osxsave | avx, avx2 | subsets, 0xE7, 0xC7, has},
        {"XCR0 0x67: no ZMM16-31", xsave | osxsave | avx, avx2 | subsets, 0xE7, 0x67, has},
        {"XCR0 0xE3: no AVX state", xsave | osxsave | avx, avx2 | subsets, 0xE7, 0xE3, has},
        {"ZMM state enabled but not declared", xsave | osxsave | avx, avx2 | subsets, 0x67, 0xE7, has},
        {"no OSXSAVE", xsave | avx, avx2 | subsets, 0xE7, 0xE7, has},
    };
    for (const auto& c : cases) {
        const ProcessorInfo info = Dump(13, "GenuineIntel")
                                       .leaf(1, 0, 0, c.ecx, 1)
                                       .leaf(7, 0, c.leaf7Ebx, 0, 0)
                                       .leaf(13, c.leaf13Eax, 0, 0, 0)
                                       .identify(zevra::RecordedSettings{c.xcr0, 0});
        EXPECT_EQ(info.extensionFeatures, c.expected) << c.name;
        // A twin that differs only in the five subset bits and keeps AVX2, so any difference in
        // the reported masks below would come from AVX-512.
        const ProcessorInfo without = Dump(13, "GenuineIntel")
                                          .leaf(1, 0, 0, c.ecx, 1)
                                          .leaf(7, 0, c.leaf7Ebx & ~subsets, 0, 0)
                                          .leaf(13, c.leaf13Eax, 0, 0, 0)
                                          .identify(zevra::RecordedSettings{c.xcr0, 0});
        EXPECT_EQ(info.isaFeatures, without.isaFeatures) << c.name;
        EXPECT_EQ(info.simdFeatures, without.simdFeatures) << c.name;
        EXPECT_EQ(info.systemFeatures, without.systemFeatures) << c.name;
    }
}

TEST(Features, Leaf13SupportedStatesAreEdxColonEax)
{
    // EAX holds the low half: with EAX declaring states 0-2 (and EDX a state above 32), AVX
    // counts as saved when XCR0 enables it.
    const ProcessorInfo info = Dump(13, "GenuineIntel")
                                   .leaf(1, 0, 0, (1u << 26) | (1u << 27) | (1u << 28), 1)
                                   .leaf(13, 0x7, 0, 0, 0x1)
                                   .identify(zevra::RecordedSettings{0x7, 0});
    // If the halves were swapped, the low half would be 0x1, state 2 would count as undeclared and
    // the AVX bit would be missing.
    EXPECT_EQ(info.systemFeatures & (osX87 | osSSE | osAVX), osX87 | osSSE | osAVX);
}

// A reported count of 0 gives a count of 1 but no single-thread bit: that bit needs a reported
// count of exactly 1, not the value stored after the correction.
TEST(Features, LogicalProcessorCountAndSingleHardwareThread)
{
    const struct {
        uint32_t reported, count;
        bool single;
    } cases[] = {{0, 1, false}, {1, 1, true}, {2, 2, false}, {8, 8, false}, {4096, 4096, false}};
    for (const auto& c : cases) {
        // XCR0 is left without a value, since only the count matters here.
        const ProcessorInfo info = Dump(1, "GenuineIntel").identify(zevra::RecordedSettings{std::nullopt, c.reported});
        EXPECT_EQ(info.logicalCoresCount, c.count) << c.reported;
        EXPECT_EQ(bool(info.systemFeatures & bitOf(zevSystemFeatureSingleThread)), c.single) << c.reported;
    }
}

TEST(Features, RepeatedIdentificationOrsIntoTheMasks)
{
    // Bits already there stay; the ones found are added. The same processor twice gives the same.
    const auto recorded = zevra::RecordedProcessor::fromText(Dump(1, "GenuineIntel").leaf(1, 0, 0, 1, 0).text(), "dump");
    ProcessorInfo info = zevra::unidentifiedProcessor();
    // Bit 40 lies above the defined ISA bits 0-36, so no rule sets it. It can survive only if
    // identification adds to the mask instead of assigning it.
    info.isaFeatures = 1ull << 40;
    zevra::identifyProcessor(recorded.reader(), info);
    // Copied before the second run, which changes info in place.
    const ProcessorInfo once = info;
    zevra::identifyProcessor(recorded.reader(), info);
    EXPECT_EQ(info.isaFeatures, alwaysIsa | (1ull << 40));
    // SSE3 comes from bit 0 of leaf 1 ECX, the one feature bit this dump sets.
    EXPECT_EQ(info.simdFeatures, alwaysSimd | bitOf(zevX86SimdFeatureSSE3));
    EXPECT_EQ(info.systemFeatures, once.systemFeatures);
}

} // namespace
