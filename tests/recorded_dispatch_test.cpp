// SPDX-License-Identifier: BSD-3-Clause
// Selection on recorded processors: what identification finds on real machines, and which
// row kind each export's slot receives there from the library's own tables.
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/computational_exports.h"
#include "tests/support/recorded.h"

namespace {
using namespace zevra::rows;
using zevra::ProcessorInfo;
using zevra::RecordedSettings;
using zevra::RowKind;

// The exports whose choice each case states: an element-wise table of every shape of rows, the
// reductions, every Math function. A kernel added to one of their tables changes the expectations
// of the processors that then take it.
const char* const exports[] = {
    "zevCore_Add_V8uV8u_V8u",          "zevCore_Add_V8uV8u_V16u",          "zevCore_Add_V32fV32f_V32f",
    "zevCore_DotProduct_V32fV32f_S32f", "zevCore_DotProduct_V64fV64f_S64f", "zevCore_SumSquares_V64f_S64f",
    "zevMath_Exp_V64f_V64f",           "zevMath_Log_V64f_V64f",            "zevMath_Sin_V64f_V64f",
    "zevMath_Tan_V64f_V64f",           "zevCore_Negate_V32f_V32f",         "zevCore_Multiply_V8uV8u_V8u",
};
constexpr std::size_t exportCount = std::size(exports);

struct SelectionCase {
    const char* name;
    const char* dump;
    RecordedSettings settings;
    const RowKind* expected[exportCount]; // in the order of exports
};

const RowKind* const P = &Portable;
const RowKind* const A = &PortableAVX2;
const RowKind* const X = &PortableAVX512;

const SelectionCase selectionCases[] = {
    // Unknown generations: nothing but portable code, whatever the SIMD features: on the
    // Willamette (SSE2) in the generic rows; where AVX2 and its registers are there, in AVX2
    // lanes, as on the Hygon, whose vendor string no rule knows, and on every Intel core since
    // Skylake and every AMD Zen, whose codes have no chain.
    {"Willamette", "intel-willamette-pentium-4-1700.txt", {}, {P, P, P, P, P, P, P, P, P, P, P, P}},
    {"Hygon Dhyana (unknown vendor)", "hygon-dhyana-c86-7185.txt", {}, {A, A, A, P, P, P, A, A, A, A, A, A}},
    {"this build machine (Zen 4: AMD family 25 has no code)", "amd-zen4-epyc-kvm-build-machine.txt", {0x7, 15},
     {A, A, A, P, P, P, A, A, A, A, A, A}},
    {"Skylake", "intel-skylake-core-i7-6700k.txt", {}, {A, A, A, P, P, P, A, A, A, A, A, A}},
    {"Zen 2", "amd-zen2-ryzen-7-3700x.txt", {}, {A, A, A, P, P, P, A, A, A, A, A, A}},
    // With AVX-512 (F, CD, DQ, BW, VL) and a system that saves its state (XCR0 0xE7), the
    // element-wise and Math functions in AVX-512 lanes; with the AVX state alone saved, in AVX2 lanes.
    {"Cascade Lake", "intel-cascade-lake-core-i9-10980xe.txt", {}, {X, X, X, P, P, P, X, X, X, X, X, X}},
    {"Zen 5", "amd-zen5-ryzen-9-9950x.txt", {}, {X, X, X, P, P, P, X, X, X, X, X, X}},
    {"Zen 4, AVX-512 state saved", "amd-zen4-epyc-kvm-build-machine.txt", {0xE7, 15}, {X, X, X, P, P, P, X, X, X, X, X, X}},
    {"Cascade Lake, only the AVX state saved", "intel-cascade-lake-core-i9-10980xe.txt", {0x7},
     {A, A, A, P, P, P, A, A, A, A, A, A}},
    {"Zen 5, the mask registers not saved", "amd-zen5-ryzen-9-9950x.txt", {0xC7}, {A, A, A, P, P, P, A, A, A, A, A, A}},
    // The same three under a system that saves only the x87 and SSE state: the generic rows.
    {"Zen 4, AVX state not saved", "amd-zen4-epyc-kvm-build-machine.txt", {0x3, 15}, {P, P, P, P, P, P, P, P, P, P, P, P}},
    {"Skylake, AVX state not saved", "intel-skylake-core-i7-6700k.txt", {0x3}, {P, P, P, P, P, P, P, P, P, P, P, P}},
    {"Zen 2, AVX state not saved", "amd-zen2-ryzen-7-3700x.txt", {0x3}, {P, P, P, P, P, P, P, P, P, P, P, P}},
    // Haswell: the chain reaches Sandy Bridge before Nehalem; no Tan kernel but Bulldozer's, so
    // Tan, like the exports without any kernel, takes the AVX2 row.
    {"Haswell, AVX state saved", "intel-haswell-core-i7-4770.txt", {0x7, 8},
     {&NehalemSSE2, &NehalemSSE4_1, &NehalemSSE, &SandyBridgeAVX, &SandyBridgeAVX, &SandyBridgeAVX, &SandyBridgeAVX,
      &SandyBridgeAVX, &SandyBridgeAVX, A, A, A}},
    // The same processor under a system that saves only the x87 and SSE state.
    {"Haswell, AVX state not saved", "intel-haswell-core-i7-4770.txt", {0x3, 8},
     {&NehalemSSE2, &NehalemSSE4_1, &NehalemSSE, &NehalemSSE3, &NehalemSSE2SSE3, &NehalemSSE2SSE3, &NehalemSSE4_1,
      &NehalemSSE4_1, &NehalemSSE4_1, P, P, P}},
    // Piledriver: through its chain's Bulldozer entry, before Sandy Bridge and Nehalem. It has AVX
    // but not AVX2, like the Sandy Bridge and the Bulldozer: no AVX2 rows.
    {"Piledriver", "amd-piledriver-fx-8350.txt", {0x7, 8},
     {&NehalemSSE2, &NehalemSSE4_1, &NehalemSSE, &BulldozerFMA4, &BulldozerFMA4, &BulldozerFMA4, &BulldozerFMA4,
      &BulldozerFMA4, &BulldozerFMA4, &BulldozerFMA4, P, P}},
    {"Bulldozer", "amd-bulldozer-fx-8150.txt", {0x7, 8},
     {&NehalemSSE2, &NehalemSSE4_1, &NehalemSSE, &BulldozerFMA4, &BulldozerFMA4, &BulldozerFMA4, &BulldozerFMA4,
      &BulldozerFMA4, &BulldozerFMA4, &BulldozerFMA4, P, P}},
    // K10 runs Nehalem kernels, but not those that need SSE 4.1.
    {"K10", "amd-k10-phenom-ii-x4-940.txt", {std::nullopt, 4},
     {&NehalemSSE2, P, &NehalemSSE, &NehalemSSE3, &NehalemSSE2SSE3, &NehalemSSE2SSE3, P, P, P, P, P, P}},
    // The Atoms' chains never reach Nehalem: only the Bonnell dot product.
    {"Bonnell", "intel-bonnell-atom-d525.txt", {std::nullopt, 4}, {P, P, P, P, &BonnellSSE2, P, P, P, P, P, P, P}},
    {"Saltwell", "intel-saltwell-atom-d2500.txt", {std::nullopt, 4}, {P, P, P, P, &BonnellSSE2, P, P, P, P, P, P, P}},
    {"Sandy Bridge", "intel-sandy-bridge-core-i7-2600k.txt", {0x7, 8},
     {&NehalemSSE2, &NehalemSSE4_1, &NehalemSSE, &SandyBridgeAVX, &SandyBridgeAVX, &SandyBridgeAVX, &SandyBridgeAVX,
      &SandyBridgeAVX, &SandyBridgeAVX, P, P, P}},
    {"Nehalem", "intel-nehalem-core-i7-920.txt", {std::nullopt, 8},
     {&NehalemSSE2, &NehalemSSE4_1, &NehalemSSE, &NehalemSSE3, &NehalemSSE2SSE3, &NehalemSSE2SSE3, &NehalemSSE4_1,
      &NehalemSSE4_1, &NehalemSSE4_1, P, P, P}},
};

TEST(DispatchOnRecordedProcessors, EachExportRunsTheExpectedRowKind)
{
    for (const SelectionCase& c : selectionCases) {
        const zevra::ChosenRows chosen = zevra::test::selectionOn(zevra::test::identifyDump(c.dump, c.settings));
        for (std::size_t i = 0; i < exportCount; ++i) {
            const RowKind* kind = zevra::chosenKind(chosen, exports[i]);
            ASSERT_NE(kind, nullptr) << c.name << ": " << exports[i];
            EXPECT_EQ(std::string(kind->name), c.expected[i]->name) << c.name << ": " << exports[i];
        }
    }
}

bool hasAvx2WithItsRegisters(const ProcessorInfo& info)
{
    using namespace zevra::features;
    return (info.simdFeatures & (AVX | AVX2)) == (AVX | AVX2) && (info.systemFeatures & OsAVX);
}

bool hasAvx512WithItsRegisters(const ProcessorInfo& info)
{
    using namespace zevra::features;
    return hasAvx2WithItsRegisters(info) && (info.extensionFeatures & (AVX512 | OsAVX512)) == (AVX512 | OsAVX512);
}

// Processors whose generation no chain names run the portable code for every export: in AVX-512
// lanes wherever the export's table has that row and they have AVX-512 and its registers, else in
// AVX2 lanes wherever it has that row and they have AVX2 and its registers, otherwise in the
// generic row.
TEST(DispatchOnRecordedProcessors, UnknownProcessorsRunEveryExportPortable)
{
    using namespace zevra::features;
    for (const char* dump : {"intel-willamette-pentium-4-1700.txt", "hygon-dhyana-c86-7185.txt", "via-isaiah-nano-l3050.txt",
                             "zhaoxin-lujiazui-kx-6000g.txt", "amd-zen4-epyc-kvm-build-machine.txt",
                             "intel-skylake-core-i7-6700k.txt", "amd-zen2-ryzen-7-3700x.txt",
                             "intel-cascade-lake-core-i9-10980xe.txt", "amd-zen5-ryzen-9-9950x.txt"})
        for (const std::optional<uint64_t> xcr0 : {std::optional<uint64_t>(), std::optional<uint64_t>(0x3)}) {
            const ProcessorInfo info = zevra::test::identifyDump(dump, {xcr0, 4});
            EXPECT_EQ(info.preferenceChain[0], 0u) << dump; // unknown, or a generation without a chain
            const bool avx2 = hasAvx2WithItsRegisters(info), avx512 = hasAvx512WithItsRegisters(info);
            EXPECT_FALSE(xcr0 && avx2) << dump;
            for (const zevra::ChosenRow& row : zevra::test::selectionOn(info)) {
                const RowKind* expected = avx512 && zevra::test::tableHasKind(row.exportName, *X) ? X
                                          : avx2 && zevra::test::tableHasKind(row.exportName, *A) ? A
                                                                                                 : P;
                EXPECT_EQ(row.kind, expected) << dump << (xcr0 ? ", AVX state not saved" : "") << ": " << row.exportName;
            }
        }
}

bool elementwise(std::string_view name)
{
#define ZEVRA_NAME(name, ...) #name,
    static const std::set<std::string_view> names = {ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_NAME)};
#undef ZEVRA_NAME
    return names.count(name) == 1;
}

// The 46 element-wise exports on real processors. The Nehalem kernels (32) where the chain
// reaches Nehalem and SSE 4.1 is there; on a K10, without SSE 4.1, the 17 whose rows need only
// SSE or SSE 2; none on the Atoms, whose chains stop at Bonnell and Saltwell. The AVX2 rows
// wherever AVX2 and its registers are there and no Nehalem kernel is taken: all 46 on the
// processors no chain knows, and on a Haswell the 14 exports without a Nehalem kernel (the six
// Negate, the four MultiplyAdd and four Multiply). The AVX-512 rows in place of the AVX2 ones
// wherever AVX-512 and its registers are there too: 44 on the Cascade Lake, the Zen 5 and the
// Zen 4 (whose dumps' systems save their state), every element-wise export but the two Negate
// without an AVX-512 row, which keep their AVX2 rows; all 46 AVX2 rows on them where the system
// saves the AVX registers alone. No element-wise kernel of another generation; the
// generic rows everywhere else.
TEST(DispatchOnRecordedProcessors, ElementwiseKernelsRunWhereTheChainReachesNehalem)
{
    struct Case {
        const char* dump;
        RecordedSettings settings;
        std::size_t nehalemKernels, avx2Rows, avx512Rows = 0, otherKernels = 0;
    };
    const Case cases[] = {
        {"intel-nehalem-core-i7-920.txt", {}, 32, 0},         {"intel-sandy-bridge-core-i7-2600k.txt", {}, 32, 0},
        {"intel-haswell-core-i7-4770.txt", {}, 32, 14},       {"intel-haswell-core-i7-4770.txt", {0x3}, 32, 0},
        {"amd-piledriver-fx-8350.txt", {}, 32, 0},            {"amd-k10-phenom-ii-x4-940.txt", {}, 17, 0},
        {"intel-bonnell-atom-d525.txt", {}, 0, 0},            {"intel-saltwell-atom-d2500.txt", {}, 0, 0},
        {"intel-skylake-core-i7-6700k.txt", {}, 0, 46},       {"intel-skylake-core-i7-6700k.txt", {0x3}, 0, 0},
        {"amd-zen2-ryzen-7-3700x.txt", {}, 0, 46},            {"amd-zen2-ryzen-7-3700x.txt", {0x3}, 0, 0},
        {"amd-zen4-epyc-kvm-build-machine.txt", {}, 0, 2, 44}, {"amd-zen4-epyc-kvm-build-machine.txt", {0x3}, 0, 0},
        {"intel-willamette-pentium-4-1700.txt", {}, 0, 0},
        {"intel-cascade-lake-core-i9-10980xe.txt", {}, 0, 2, 44}, {"intel-cascade-lake-core-i9-10980xe.txt", {0x7}, 0, 46},
        {"amd-zen5-ryzen-9-9950x.txt", {}, 0, 2, 44},            {"amd-zen5-ryzen-9-9950x.txt", {0xC7}, 0, 46},
        {"amd-zen4-epyc-kvm-build-machine.txt", {0x7}, 0, 46}};
    for (const Case& c : cases) {
        const std::string where =
            std::string(c.dump) + (c.settings.xcr0 ? ", XCR0 " + std::to_string(*c.settings.xcr0) : std::string());
        std::size_t kernels = 0, avx2Rows = 0, avx512Rows = 0, others = 0, all = 0;
        for (const zevra::ChosenRow& row : zevra::test::selectionOn(zevra::test::identifyDump(c.dump, c.settings))) {
            if (!elementwise(row.exportName))
                continue;
            ++all;
            ASSERT_NE(row.kind, nullptr) << where << ": " << row.exportName;
            if (row.kind->generation->microarchitecture == zevCpuMicroarchitectureNehalem) {
                ++kernels;
                if (c.nehalemKernels == 17) {
                    EXPECT_NE(row.kind, &NehalemSSE4_1) << where << ": " << row.exportName;
                }
            } else if (row.kind == A) {
                ++avx2Rows;
            } else if (row.kind == X) {
                ++avx512Rows;
            } else if (row.kind != P) {
                ++others;
            }
        }
        EXPECT_EQ(all, 46u);
        EXPECT_EQ(kernels, c.nehalemKernels) << where;
        EXPECT_EQ(avx2Rows, c.avx2Rows) << where;
        EXPECT_EQ(avx512Rows, c.avx512Rows) << where;
        EXPECT_EQ(others, c.otherKernels) << where;
    }
}

bool chainReaches(const ProcessorInfo& info, zevCpuMicroarchitecture code)
{
    for (const zevCpuMicroarchitecture* c = info.preferenceChain; *c; ++c)
        if (*c == code)
            return true;
    return false;
}

int chainPosition(const ProcessorInfo& info, zevCpuMicroarchitecture code)
{
    int i = 0;
    for (const zevCpuMicroarchitecture* c = info.preferenceChain; *c; ++c, ++i)
        if (*c == code)
            return i;
    return -1;
}

constexpr uint64_t simd(int bit) { return ZEV_FEATURE_MASK(bit); }

// What decides the cases above, stated on its own.
TEST(DispatchOnRecordedProcessors, TheMasksAndChainsThatDecide)
{
    const ProcessorInfo haswell = zevra::test::identifyDump("intel-haswell-core-i7-4770.txt", {0x7, 8});
    EXPECT_EQ(haswell.microarchitecture, zevCpuMicroarchitectureHaswell);
    EXPECT_LT(chainPosition(haswell, zevCpuMicroarchitectureSandyBridge), chainPosition(haswell, zevCpuMicroarchitectureNehalem));
    EXPECT_FALSE(chainReaches(haswell, zevCpuMicroarchitectureBulldozer));
    EXPECT_TRUE(haswell.simdFeatures & simd(zevX86SimdFeatureAVX));
    EXPECT_TRUE(haswell.systemFeatures & ZEV_FEATURE_MASK(zevX86SystemFeatureAVX));
    const ProcessorInfo haswellNoAvxState = zevra::test::identifyDump("intel-haswell-core-i7-4770.txt", {0x3, 8});
    EXPECT_TRUE(haswellNoAvxState.simdFeatures & simd(zevX86SimdFeatureAVX));
    EXPECT_FALSE(haswellNoAvxState.systemFeatures & ZEV_FEATURE_MASK(zevX86SystemFeatureAVX));
    EXPECT_TRUE(haswellNoAvxState.systemFeatures & ZEV_FEATURE_MASK(zevX86SystemFeatureSSE));

    const ProcessorInfo piledriver = zevra::test::identifyDump("amd-piledriver-fx-8350.txt", {0x7, 8});
    EXPECT_EQ(piledriver.microarchitecture, zevCpuMicroarchitecturePiledriver);
    EXPECT_LT(chainPosition(piledriver, zevCpuMicroarchitectureBulldozer),
              chainPosition(piledriver, zevCpuMicroarchitectureSandyBridge));
    for (int bit : {zevX86SimdFeatureAVX, zevX86SimdFeatureFMA4, zevX86SimdFeatureSSE4_1, zevX86SimdFeatureSSE3})
        EXPECT_TRUE(piledriver.simdFeatures & simd(bit)) << bit;
    EXPECT_TRUE(piledriver.systemFeatures & ZEV_FEATURE_MASK(zevX86SystemFeatureAVX));

    const ProcessorInfo k10 = zevra::test::identifyDump("amd-k10-phenom-ii-x4-940.txt");
    EXPECT_EQ(k10.microarchitecture, zevCpuMicroarchitectureK10);
    EXPECT_TRUE(chainReaches(k10, zevCpuMicroarchitectureNehalem));
    EXPECT_FALSE(k10.simdFeatures & simd(zevX86SimdFeatureSSE4_1));
    EXPECT_TRUE(k10.simdFeatures & simd(zevX86SimdFeatureSSE3));
    EXPECT_TRUE(k10.simdFeatures & simd(zevX86SimdFeatureSSE4A));
    EXPECT_FALSE(k10.systemFeatures & ZEV_FEATURE_MASK(zevX86SystemFeatureAVX)); // no XSAVE at all

    for (const auto& [dump, code] : {std::pair{"intel-bonnell-atom-d525.txt", zevCpuMicroarchitectureBonnell},
                                     {"intel-saltwell-atom-d2500.txt", zevCpuMicroarchitectureSaltwell}}) {
        const ProcessorInfo atom = zevra::test::identifyDump(dump);
        EXPECT_EQ(atom.microarchitecture, unsigned(code)) << dump;
        EXPECT_TRUE(chainReaches(atom, zevCpuMicroarchitectureBonnell)) << dump;
        EXPECT_FALSE(chainReaches(atom, zevCpuMicroarchitectureNehalem)) << dump;
        EXPECT_TRUE(atom.simdFeatures & simd(zevX86SimdFeatureSSSE3)) << dump;
        EXPECT_TRUE(atom.systemFeatures & ZEV_FEATURE_MASK(zevX86SystemFeatureSSE)) << dump;
    }
}

// Real processors, checked against what their makers publish about them.
TEST(RecordedProcessors, IdentifyAsTheirMakersDescribeThem)
{
    constexpr uint32_t KB = 1024, MB = 1024 * KB;
    const struct {
        const char* dump;
        zevCpuVendor vendor;
        zevCpuMicroarchitecture code;
        uint16_t family, model;
        uint32_t level1Data, level1Instruction, level2, level3;
    } cases[] = {
        {"intel-willamette-pentium-4-1700.txt", zevCpuVendorIntel, zevCpuMicroarchitectureWillamette, 15, 0, 8 * KB, 0, 256 * KB, 0},
        {"intel-prescott-pentium-4-640.txt", zevCpuVendorIntel, zevCpuMicroarchitecturePrescott, 15, 4, 16 * KB, 0, 2 * MB, 0},
        {"intel-nehalem-core-i7-920.txt", zevCpuVendorIntel, zevCpuMicroarchitectureNehalem, 6, 0x1A, 32 * KB, 32 * KB, 256 * KB, 8 * MB},
        {"intel-sandy-bridge-core-i7-2600k.txt", zevCpuVendorIntel, zevCpuMicroarchitectureSandyBridge, 6, 0x2A, 32 * KB, 32 * KB, 256 * KB, 8 * MB},
        {"intel-haswell-core-i7-4770.txt", zevCpuVendorIntel, zevCpuMicroarchitectureHaswell, 6, 0x3C, 32 * KB, 32 * KB, 256 * KB, 8 * MB},
        {"intel-bonnell-atom-d525.txt", zevCpuVendorIntel, zevCpuMicroarchitectureBonnell, 6, 0x1C, 24 * KB, 32 * KB, 512 * KB, 0},
        {"intel-saltwell-atom-d2500.txt", zevCpuVendorIntel, zevCpuMicroarchitectureSaltwell, 6, 0x36, 24 * KB, 32 * KB, 512 * KB, 0},
        {"amd-k8-athlon-64-x2-4000.txt", zevCpuVendorAMD, zevCpuMicroarchitectureK8, 15, 0x6B, 64 * KB, 64 * KB, 512 * KB, 0},
        {"amd-k10-phenom-ii-x4-940.txt", zevCpuVendorAMD, zevCpuMicroarchitectureK10, 16, 4, 64 * KB, 64 * KB, 512 * KB, 6 * MB},
        {"amd-bulldozer-fx-8150.txt", zevCpuVendorAMD, zevCpuMicroarchitectureBulldozer, 21, 1, 16 * KB, 64 * KB, 2 * MB, 8 * MB},
        {"amd-piledriver-fx-8350.txt", zevCpuVendorAMD, zevCpuMicroarchitecturePiledriver, 21, 2, 16 * KB, 64 * KB, 2 * MB, 8 * MB},
        {"intel-skylake-core-i7-6700k.txt", zevCpuVendorIntel, 0, 6, 0x5E, 32 * KB, 32 * KB, 256 * KB, 8 * MB},
        // A Zen 2 core sees the level 3 of its core complex: 16 MB of the processor's 32 MB.
        {"amd-zen2-ryzen-7-3700x.txt", zevCpuVendorAMD, 0, 23, 0x71, 32 * KB, 32 * KB, 512 * KB, 16 * MB},
        {"amd-zen4-epyc-kvm-build-machine.txt", zevCpuVendorAMD, 0, 25, 0x11, 32 * KB, 32 * KB, 1 * MB, 32 * MB},
        {"via-isaiah-nano-l3050.txt", zevCpuVendorVIA, 0, 6, 0x0F, 32 * KB, 32 * KB, 1 * MB, 0},
        // Hygon's vendor string is not one of the sixteen: only leaf 0x80000006's level 2 is read.
        {"hygon-dhyana-c86-7185.txt", zevCpuVendorUnknown, 0, 24, 0, 0, 0, 512 * KB, 0},
    };
    for (const auto& c : cases) {
        const ProcessorInfo info = zevra::test::identifyDump(c.dump);
        EXPECT_EQ(info.vendor, c.vendor) << c.dump;
        EXPECT_EQ(info.microarchitecture, c.code) << c.dump;
        EXPECT_EQ(info.signature.family, c.family) << c.dump;
        EXPECT_EQ(info.signature.model, c.model) << c.dump;
        EXPECT_EQ(info.caches.level1Data.size, c.level1Data) << c.dump;
        EXPECT_EQ(info.caches.level1Instruction.size, c.level1Instruction) << c.dump;
        EXPECT_EQ(info.caches.level2.size, c.level2) << c.dump;
        EXPECT_EQ(info.caches.level3.size, c.level3) << c.dump;
        EXPECT_EQ(info.caches.clflushLineSize, 64) << c.dump;
    }
}

} // namespace
