// SPDX-License-Identifier: BSD-3-Clause
// Identification of the machine the tests run on, against what the operating system says about
// it: the feature flags of /proc/cpuinfo and the cache sizes of sysfs.
#include <gtest/gtest.h>

#include <cpuid.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/recorded.h"
#include "zevra.h"

namespace {

std::set<std::string> linuxFlags()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("flags", 0) == 0) {
            std::istringstream words(line.substr(line.find(':') + 1));
            std::set<std::string> flags;
            for (std::string flag; words >> flag;)
                flags.insert(flag);
            return flags;
        }
    return {};
}

enum Mask { Isa, Simd, System };

// Every feature bit that has a Linux flag of the same meaning (Linux's own names).
const struct {
    const char* flag;
    Mask mask;
    int bit;
} linuxNames[] = {
    {"fpu", Isa, zevX86IsaFeatureX87},          {"sep", Isa, zevX86IsaFeatureSYSENTER},
    {"syscall", Isa, zevX86IsaFeatureSYSCALL},  {"msr", Isa, zevX86IsaFeatureMSR},
    {"clflush", Isa, zevX86IsaFeatureCLFLUSH},  {"monitor", Isa, zevX86IsaFeatureMONITOR},
    {"fxsr", Isa, zevX86IsaFeatureFXSAVE},      {"xsave", Isa, zevX86IsaFeatureXSAVE},
    {"cx8", Isa, zevX86IsaFeatureCMPXCHG8B},    {"cx16", Isa, zevX86IsaFeatureCMPXCHG16B},
    {"cmov", Isa, zevX86IsaFeatureCMOV},        {"tsc", Isa, zevX86IsaFeatureRDTSC},
    {"cpuid", Isa, zevX86IsaFeatureCPUID},      {"lm", Isa, zevX86IsaFeatureX86_64},
    {"lahf_lm", Isa, zevX86IsaFeatureLAHFSAHF64}, {"fsgsbase", Isa, zevX86IsaFeatureFSGSBASE},
    {"movbe", Isa, zevX86IsaFeatureMOVBE},      {"popcnt", Isa, zevX86IsaFeaturePOPCNT},
    {"abm", Isa, zevX86IsaFeatureLZCNT},        {"bmi1", Isa, zevX86IsaFeatureBMI},
    {"bmi2", Isa, zevX86IsaFeatureBMI2},        {"tbm", Isa, zevX86IsaFeatureTBM},
    {"rdrand", Isa, zevX86IsaFeatureRDRAND},    {"aes", Isa, zevX86IsaFeatureAES},
    {"pclmulqdq", Isa, zevX86IsaFeaturePCLMULQDQ}, {"rdtscp", Isa, zevX86IsaFeatureRDTSCP},
    {"lwp", Isa, zevX86IsaFeatureLWP},          {"hle", Isa, zevX86IsaFeatureHLE},
    {"rtm", Isa, zevX86IsaFeatureRTM},          {"rdseed", Isa, zevX86IsaFeatureRDSEED},
    {"adx", Isa, zevX86IsaFeatureADX},
    {"ace", Isa, zevX86IsaFeaturePadlockACE},   {"ace2", Isa, zevX86IsaFeaturePadlockACE2},
    {"rng", Isa, zevX86IsaFeaturePadlockRNG},   {"phe", Isa, zevX86IsaFeaturePadlockPHE},
    {"pmm", Isa, zevX86IsaFeaturePadlockPMM},
    {"ace_en", System, zevX86SystemFeaturePadlockACE}, {"ace2_en", System, zevX86SystemFeaturePadlockACE2},
    {"rng_en", System, zevX86SystemFeaturePadlockRNG}, {"phe_en", System, zevX86SystemFeaturePadlockPHE},
    {"pmm_en", System, zevX86SystemFeaturePadlockPMM},

    {"mmx", Simd, zevX86SimdFeatureMMX},        {"3dnow", Simd, zevX86SimdFeature3dNow},
    {"3dnowext", Simd, zevX86SimdFeature3dNowPlus},
    {"sse", Simd, zevX86SimdFeatureSSE},        {"sse2", Simd, zevX86SimdFeatureSSE2},
    {"pni", Simd, zevX86SimdFeatureSSE3},       {"ssse3", Simd, zevX86SimdFeatureSSSE3},
    {"sse4_1", Simd, zevX86SimdFeatureSSE4_1},  {"sse4_2", Simd, zevX86SimdFeatureSSE4_2},
    {"sse4a", Simd, zevX86SimdFeatureSSE4A},    {"avx", Simd, zevX86SimdFeatureAVX},
    {"avx2", Simd, zevX86SimdFeatureAVX2},      {"xop", Simd, zevX86SimdFeatureXOP},
    {"f16c", Simd, zevX86SimdFeatureF16C},      {"fma", Simd, zevX86SimdFeatureFMA3},
    {"fma4", Simd, zevX86SimdFeatureFMA4},

    {"misalignsse", System, zevX86SystemFeatureMisalignedSSE},
};

// Linux hides a few features that CPUID reports when it does not trust them: RDSEED on AMD Zen 5
// (family 0x1A) processors whose microcode may return non-random values. CPUID still reports them,
// and so does the library, which describes the processor, not the kernel's policy.
//
// And a hypervisor may show its guest kernel a CPUID of its own making while CPUID executed in
// user mode answers from the processor: under PVM, where the guest kernel runs as a process of the
// host, the kernel of an AMD Zen 5 lists neither "abm" nor "sse4a" nor "fsgsbase", which the
// processor reports to every program. There a flag may be missing that the library rightly
// reports; a flag the kernel lists must still be the library's too.
bool withheldByLinux(const std::string& flag, const std::set<std::string>& flags)
{
    zevCpuVendor vendor{};
    EXPECT_EQ(zevLibrary_GetCpuVendor(&vendor), zevStatusOk);
    return (flag == "rdseed" && vendor == zevCpuVendorAMD) || flags.count("hypervisor") == 1;
}

uint64_t mask(Mask which)
{
    zev64u value = 0;
    const zevStatus status = which == Isa    ? zevLibrary_GetCpuIsaFeatures(&value)
                             : which == Simd ? zevLibrary_GetCpuSimdFeatures(&value)
                                             : zevLibrary_GetCpuSystemFeatures(&value);
    EXPECT_EQ(status, zevStatusOk);
    return value;
}

TEST(ThisMachine, EveryFeatureLinuxReportsAgreesWithTheMasks)
{
    const std::set<std::string> flags = linuxFlags();
    ASSERT_FALSE(flags.empty()) << "no flags line in /proc/cpuinfo";
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    for (const auto& name : linuxNames) {
        const bool ours = (mask(name.mask) >> name.bit) & 1;
        const bool reported = flags.count(name.flag) == 1;
        if (ours && !reported && withheldByLinux(name.flag, flags)) {
            std::printf("reported by CPUID, not listed by the kernel: %s\n", name.flag);
            continue;
        }
        EXPECT_EQ(ours, reported) << name.flag << " (bit " << name.bit << " of mask " << name.mask << ")";
    }

    // Bits with no flag of their own, against the flags that imply them. The MMX extensions
    // come with SSE as well as with AMD's "mmxext"; the prefetch instructions with 3dnow!,
    // 3dnow!+ or "3dnowprefetch"; XTEST with either transactional extension.
    const uint64_t simd = mask(Simd), isa = mask(Isa), system = mask(System);
    EXPECT_EQ(bool(simd & ZEV_FEATURE_MASK(zevX86SimdFeatureMMXPlus)), flags.count("mmxext") || flags.count("sse"));
    EXPECT_EQ(bool(simd & ZEV_FEATURE_MASK(zevX86SimdFeature3dNowPrefetch)),
              flags.count("3dnowprefetch") || flags.count("3dnow") || flags.count("3dnowext"));
    EXPECT_EQ(bool(isa & ZEV_FEATURE_MASK(zevX86IsaFeatureXTEST)), flags.count("hle") || flags.count("rtm"));
    // Linux keeps "avx" only when it saves the YMM state, and saves x87 and SSE state always.
    EXPECT_EQ(bool(system & ZEV_FEATURE_MASK(zevX86SystemFeatureAVX)), flags.count("avx") == 1);
    EXPECT_TRUE(system & ZEV_FEATURE_MASK(zevX86SystemFeatureSSE));
    EXPECT_TRUE(system & ZEV_FEATURE_MASK(zevX86SystemFeatureFPU));
}

std::string read(const std::string& path)
{
    std::ifstream file(path);
    std::string text;
    std::getline(file, text);
    return text;
}

// sysfs gives sizes as "32K".
uint32_t sysfsSize(const std::string& text)
{
    const uint32_t number = uint32_t(std::stoul(text));
    return text.back() == 'K' ? number * 1024 : text.back() == 'M' ? number * 1024 * 1024 : number;
}

// What the kernel had to go by, where it lists no caches. For an AMD processor it reads leaf
// 0x8000001D when it sees the topology extensions ("topoext"); a hypervisor may show its guest
// kernel that flag while CPUID in user mode reports it clear, and answer the leaf with zeros (the
// library, which reads the leaf only where CPUID reports the flag, has the sizes of leaves
// 0x80000005 and 0x80000006 then).
std::string whySysfsListsNoCaches()
{
    const char* directory = "/sys/devices/system/cpu/cpu0/cache";
    std::string reason = std::filesystem::exists(directory) ? std::string("sysfs lists no cache in ") + directory
                                                            : std::string("sysfs has no ") + directory;
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    zevCpuVendor vendor{};
    EXPECT_EQ(zevLibrary_GetCpuVendor(&vendor), zevStatusOk);
    const bool topologyExtensions = __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edx) && (ecx >> 22 & 1);
    if (vendor == zevCpuVendorAMD && __get_cpuid_count(0x8000001D, 0, &eax, &ebx, &ecx, &edx) && (eax & 0x1F) == 0) {
        reason += ": leaf 0x8000001D, from which the kernel lists an AMD processor's caches, lists none in user mode";
        if (linuxFlags().count("topoext") && !topologyExtensions)
            reason += ", and the kernel was shown the topology extensions (\"topoext\") that CPUID in user mode reports "
                      "clear";
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) && (ecx >> 31 & 1))
        reason += " (CPUID is answered by a hypervisor here)";
    return reason;
}

TEST(ThisMachine, CacheSizesAgreeWithSysfs)
{
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    int compared = 0;
    for (int index = 0;; ++index) {
        const std::string dir = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
        const std::string level = read(dir + "level"), type = read(dir + "type"), size = read(dir + "size");
        if (level.empty())
            break;
        zev32u ours = 0;
        const zev32u l = zev32u(std::stoul(level));
        ASSERT_EQ(type == "Instruction" ? zevLibrary_GetCpuInstructionCacheSize(l, &ours) : zevLibrary_GetCpuDataCacheSize(l, &ours),
                  zevStatusOk);
        if (l > 3)
            continue; // level 4 has no place in the description
        EXPECT_EQ(ours, sysfsSize(size)) << "level " << level << " " << type;
        ++compared;
    }
    if (compared == 0)
        GTEST_SKIP() << whySysfsListsNoCaches();
}

// Where no chain names this machine's generation, as for every Intel core since Skylake and every
// AMD Zen, it runs the portable code for every export: in AVX-512 lanes wherever the export's
// table has that row and Linux reports AVX-512's F, CD, DQ, BW and VL (which it keeps only where
// it saves their registers), else in AVX2 lanes wherever the table has that row and Linux reports
// AVX2 (and "avx", which it keeps only where it saves the AVX registers), in the generic rows
// otherwise.
TEST(ThisMachine, WithoutAChainItRunsThePortableCodeInTheWidestLanesItHas)
{
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    if (zevra::processorInfo.preferenceChain[0] != 0)
        GTEST_SKIP() << "this processor's generation has a chain (the recorded processors cover those)";
    const std::set<std::string> flags = linuxFlags();
    const bool avx2 = flags.count("avx2") && flags.count("avx");
    bool avx512 = avx2;
    for (const char* subset : {"avx512f", "avx512cd", "avx512dq", "avx512bw", "avx512vl"})
        avx512 = avx512 && flags.count(subset);
    std::size_t avx2Rows = 0, avx512Rows = 0;
    for (const zevra::ChosenRow& row : zevra::chosenRows(zevra::slots)) {
        using zevra::rows::PortableAVX2, zevra::rows::PortableAVX512, zevra::rows::Portable;
        const zevra::RowKind* expected = avx512 && zevra::test::tableHasKind(row.exportName, PortableAVX512) ? &PortableAVX512
                                         : avx2 && zevra::test::tableHasKind(row.exportName, PortableAVX2)   ? &PortableAVX2
                                                                                                              : &Portable;
        EXPECT_EQ(row.kind, expected) << row.exportName;
        avx2Rows += row.kind == &PortableAVX2;
        avx512Rows += row.kind == &PortableAVX512;
    }
    if (avx2) {
        EXPECT_GE(avx2Rows + avx512Rows, 46u + 4u); // the element-wise and the Math exports
    }
    if (avx512) {
        EXPECT_EQ(avx512Rows, 44u + 4u); // the element-wise exports but two Negate, and the Math exports
    }
}

bool sameSignature(const zevra::CpuSignature& a, const zevra::CpuSignature& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::string textOf(const zevra::TextSpan& span)
{
    return std::string(span.text ? span.text : "", span.length);
}

// The dump of this machine in the test data identifies as the machine itself. Its dump is the one
// of the same vendor, signature and name; the machines the tests have run on have theirs.
TEST(ThisMachine, ItsRecordedDumpIdentifiesTheSame)
{
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    const zevra::ProcessorInfo& live = zevra::processorInfo;
    std::vector<std::string> dumps;
    for (const auto& entry : std::filesystem::directory_iterator(ZEVRA_CPUID_DUMPS)) {
        const zevra::ProcessorInfo recorded = zevra::test::identifyDump(entry.path().filename().string());
        if (recorded.vendor == live.vendor && sameSignature(recorded.signature, live.signature) &&
            textOf(recorded.fullName) == textOf(live.fullName))
            dumps.push_back(entry.path().filename().string());
    }
    if (dumps.empty())
        GTEST_SKIP() << "no dump in " << ZEVRA_CPUID_DUMPS << " is of this processor (" << textOf(live.fullName) << ", family "
                     << live.signature.family << " model " << live.signature.model << " stepping "
                     << unsigned(live.signature.stepping) << "); `cpuid -r -1` (Debian's cpuid) writes one";
    for (const std::string& dump : dumps) {
        const zevra::ProcessorInfo recorded = zevra::test::identifyDump(dump, {std::nullopt, live.logicalCoresCount});
        EXPECT_EQ(recorded.isaFeatures, live.isaFeatures) << dump;
        EXPECT_EQ(recorded.simdFeatures, live.simdFeatures) << dump;
        EXPECT_EQ(recorded.systemFeatures, live.systemFeatures) << dump;
        EXPECT_EQ(recorded.extensionFeatures, live.extensionFeatures) << dump;
        EXPECT_EQ(std::memcmp(&recorded.caches, &live.caches, sizeof live.caches), 0) << dump;
        EXPECT_EQ(recorded.microarchitecture, live.microarchitecture) << dump;
        EXPECT_EQ(textOf(recorded.modelName), textOf(live.modelName)) << dump;
    }
}

} // namespace
