// SPDX-License-Identifier: BSD-3-Clause
// zevLibrary_GetString: every text of every table as published, nothing for any other value, the
// buffer protocol (required length, no terminator, nothing written on failure), and the names.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "cpu/processor_name.h"
#include "cpu/processor_reader.h"
#include "cpu/processor_info.h"
#include "strings/text_tables.h"
#include "zevra.h"

namespace {

// One row of the published table. The tests use it in two ways: directly, to ask the export for
// each row, and through expectedText, which turns the rows into a map to predict the answer for
// any pair.
struct Expected {
    zevEnumeration enumeration;
    zev32u value;
    const char* text;
};

// The published texts, by selector and value; the x86 and ARM system selectors add the generic
// texts through their fallback, checked separately.
const Expected publishedTexts[] = {
    {0x000, 0, "Success"},
    {0x000, 1, "Null pointer"},
    {0x000, 2, "Misaligned pointer"},
    {0x000, 3, "Invalid argument"},
    {0x000, 4, "Invalid data"},
    {0x000, 5, "Invalid state"},
    {0x000, 6, "Unsupported hardware"},
    {0x000, 7, "Unsupported software"},
    {0x000, 8, "Insufficient buffer"},
    {0x000, 9, "Not enough memory"},
    {0x000, 10, "System error"},
    {0x001, 0, "Unknown"},
    {0x001, 1, "x86"},
    {0x001, 2, "ARM"},
    {0x001, 3, "MIPS"},
    {0x001, 4, "PowerPC"},
    {0x001, 5, "IA64"},
    {0x001, 6, "SPARC"},
    {0x002, 0, "Unknown"},
    {0x002, 1, "Intel"},
    {0x002, 2, "AMD"},
    {0x002, 3, "VIA"},
    {0x002, 4, "Transmeta"},
    {0x002, 5, "Cyrix"},
    {0x002, 6, "Rise"},
    {0x002, 7, "National Semiconductor"},
    {0x002, 8, "SiS"},
    {0x002, 9, "NexGen"},
    {0x002, 10, "UMC"},
    {0x002, 11, "RDC Semiconductor"},
    {0x002, 12, "DM&P Electronics"},
    {0x002, 20, "ARM"},
    {0x002, 21, "Marvell"},
    {0x002, 22, "Qualcomm"},
    {0x002, 23, "DEC"},
    {0x002, 24, "Texas Instruments"},
    {0x002, 25, "Apple"},
    {0x002, 40, "Ingenic"},
    {0x002, 41, "Institute of Computing Technology"},
    {0x002, 42, "MIPS"},
    {0x002, 50, "IBM"},
    {0x002, 51, "Motorola"},
    {0x002, 52, "P.A.Semi"},
    {0x002, 60, "Sun"},
    {0x002, 61, "Oracle"},
    {0x002, 62, "Fujitsu"},
    {0x002, 63, "MCST"},
    {0x003, 0x00000000, "Unknown"},
    {0x003, 0x01010001, "P5"},
    {0x003, 0x01010002, "P6"},
    {0x003, 0x01010003, "Willamette"},
    {0x003, 0x01010004, "Prescott"},
    {0x003, 0x01010005, "Dothan"},
    {0x003, 0x01010006, "Yonah"},
    {0x003, 0x01010007, "Conroe"},
    {0x003, 0x01010008, "Penryn"},
    {0x003, 0x01010009, "Bonnell"},
    {0x003, 0x0101000A, "Nehalem"},
    {0x003, 0x0101000B, "Sandy Bridge"},
    {0x003, 0x0101000C, "Saltwell"},
    {0x003, 0x0101000D, "Ivy Bridge"},
    {0x003, 0x0101000E, "Haswell"},
    {0x003, 0x01010100, "Knights Ferry"},
    {0x003, 0x01010101, "Knights Corner"},
    {0x003, 0x01020001, "K5"},
    {0x003, 0x01020002, "K6"},
    {0x003, 0x01020003, "K7"},
    {0x003, 0x01020004, "Geode"},
    {0x003, 0x01020005, "K8"},
    {0x003, 0x01020006, "K10"},
    {0x003, 0x01020007, "Bobcat"},
    {0x003, 0x01020008, "Bulldozer"},
    {0x003, 0x01020009, "Piledriver"},
    {0x003, 0x0102000A, "Jaguar"},
    {0x003, 0x0102000B, "Steamroller"},
    {0x003, 0x02010001, "StrongARM"},
    {0x003, 0x02010002, "XScale"},
    {0x003, 0x02140001, "ARM7"},
    {0x003, 0x02140002, "ARM9"},
    {0x003, 0x02140003, "ARM11"},
    {0x003, 0x02140004, "Cortex-A5"},
    {0x003, 0x02140005, "Cortex-A7"},
    {0x003, 0x02140006, "Cortex-A8"},
    {0x003, 0x02140007, "Cortex-A9"},
    {0x003, 0x02140008, "Cortex-A15"},
    {0x003, 0x02150001, "PJ1"},
    {0x003, 0x02150002, "PJ4"},
    {0x003, 0x02160001, "Scorpion"},
    {0x003, 0x02160002, "Krait"},
    {0x003, 0x02190001, "Swift"},
    {0x003, 0x03280001, "XBurst"},
    {0x003, 0x03280002, "XBurst 2"},
    {0x003, 0x032A0001, "MIPS 24K"},
    {0x003, 0x032A0002, "MIPS 34K"},
    {0x003, 0x032A0003, "MIPS 74K"},
    {0x003, 0x05010001, "Itanium"},
    {0x003, 0x05010002, "Itanium 2"},
    {0x101, 0, "x87 FPU"},
    {0x101, 1, "CPUID instruction"},
    {0x101, 2, "RDTSC instruction"},
    {0x101, 3, "CMOV instruction"},
    {0x101, 4, "SYSENTER and SYSEXIT instructions"},
    {0x101, 5, "SYSCALL and SYSRET instructions"},
    {0x101, 6, "RDMSR and WRMSR instructions"},
    {0x101, 7, "CLFLUSH instruction"},
    {0x101, 8, "MONITOR and MWAIT instructions"},
    {0x101, 9, "FXSAVE and FXRSTOR instructions"},
    {0x101, 10, "XSAVE, XRSTOR, XGETBV, and XSETBV instructions"},
    {0x101, 11, "CMPXCHG8B instruction"},
    {0x101, 12, "CMPXCHG16B instruction"},
    {0x101, 13, "x86-64 mode"},
    {0x101, 14, "LAHF and SAHF instructions in x86-64 mode"},
    {0x101, 15, "RDFSBASE, RDGSBASE, WRFSBASE, and WRGSBASE instructions"},
    {0x101, 16, "MOVBE instruction"},
    {0x101, 17, "POPCNT instruction"},
    {0x101, 18, "LZCNT instruction"},
    {0x101, 19, "BMI instruction set"},
    {0x101, 20, "BMI 2 instruction set"},
    {0x101, 21, "TBM instruction set"},
    {0x101, 22, "RDRAND instruction"},
    {0x101, 23, "Padlock Advanced Cryptography Engine"},
    {0x101, 24, "Padlock Advanced Cryptography Engine 2"},
    {0x101, 25, "Padlock Random Number Generator"},
    {0x101, 26, "Padlock Hash Engine"},
    {0x101, 27, "Padlock Montgomery Multiplier"},
    {0x101, 28, "AES instruction set"},
    {0x101, 29, "PCLMULQDQ instruction"},
    {0x101, 30, "RDTSCP instruction"},
    {0x101, 31, "Lightweight Profiling extension"},
    {0x101, 32, "Hardware Lock Elision extension"},
    {0x101, 33, "Restricted Transactional Memory extension"},
    {0x101, 34, "XTEST instruction"},
    {0x101, 35, "RDSEED instruction"},
    {0x101, 36, "ADCX and ADOX instructions"},
    {0x201, 0, "MMX instruction set"},
    {0x201, 1, "MMX+ instruction set"},
    {0x201, 2, "EMMX instruction set"},
    {0x201, 3, "3dnow! instruction set"},
    {0x201, 4, "3dnow!+ instruction set"},
    {0x201, 5, "3dnow! prefetch instructions"},
    {0x201, 6, "Geode 3dnow! instructions"},
    {0x201, 7, "SSE instruction set"},
    {0x201, 8, "SSE 2 instruction set"},
    {0x201, 9, "SSE 3 instruction set"},
    {0x201, 10, "Supplemental SSE 3 instruction set"},
    {0x201, 11, "SSE 4.1 instruction set"},
    {0x201, 12, "SSE 4.2 instruction set"},
    {0x201, 13, "SSE 4A instruction set"},
    {0x201, 14, "AVX instruction set"},
    {0x201, 15, "AVX 2 instruction set"},
    {0x201, 16, "XOP instruction set"},
    {0x201, 17, "F16C instruction set"},
    {0x201, 18, "FMA3 instruction set"},
    {0x201, 19, "FMA4 instruction set"},
    {0x201, 20, "KNF instruction set"},
    {0x201, 21, "KNC instruction set"},
    {0x300, 0, "CPU cycle counter"},
    {0x300, 1, "64-bit CPU cycle counter"},
    {0x300, 2, "64-bit address space"},
    {0x300, 3, "64-bit general-purpose registers"},
    {0x300, 4, "Misaligned memory access"},
    {0x300, 5, "Single hardware thread"},
    {0x301, 32, "x87 FPU registers"},
    {0x301, 33, "SSE registers"},
    {0x301, 34, "AVX registers"},
    {0x301, 35, "Misaligned memory operands in SSE instructions"},
    {0x301, 36, "Padlock Advanced Cryptography Engine"},
    {0x301, 37, "Padlock Advanced Cryptography Engine 2"},
    {0x301, 38, "Padlock Random Number Generator"},
    {0x301, 39, "Padlock Hash Engine"},
    {0x301, 40, "Padlock Montgomery Multiplier"},
    {0x301, 41, "MIC registers"},
    {0x102, 0, "ARMv4 instruction set"},
    {0x102, 1, "ARMv5 instruction set"},
    {0x102, 2, "ARMv5 DSP instructions"},
    {0x102, 3, "ARMv6 instruction set"},
    {0x102, 4, "ARMv6 Multiprocessing extensions"},
    {0x102, 5, "ARMv7 instruction set"},
    {0x102, 6, "ARMv7 Multiprocessing extensions"},
    {0x102, 7, "Thumb mode"},
    {0x102, 8, "Thumb-2 mode"},
    {0x102, 9, "Thumb EE mode"},
    {0x102, 10, "Jazelle extension"},
    {0x102, 11, "FPA instruction set"},
    {0x102, 12, "VFP instruction set"},
    {0x102, 13, "VFPv2 instruction set"},
    {0x102, 14, "VFPv3 instruction set"},
    {0x102, 15, "VFP with 32 DP registers"},
    {0x102, 16, "VFPv3 half-precision extension"},
    {0x102, 17, "VFPv4 instruction set"},
    {0x102, 18, "SDIV and UDIV instructions"},
    {0x102, 19, "Marvell Armada instruction extensions"},
    {0x202, 0, "XScale instructions"},
    {0x202, 1, "Wireless MMX instruction set"},
    {0x202, 2, "Wireless MMX 2 instruction set"},
    {0x202, 3, "NEON (Advanced SIMD) instruction set"},
    {0x202, 4, "NEON (Advanced SIMD) half-precision extension"},
    {0x202, 5, "NEON (Advanced SIMD) v2 instruction set"},
    {0x302, 32, "Hardware VFP vector mode"},
    {0x103, 0, "MIPS32/MIPS64 Release 2 architecture"},
    {0x103, 1, "MicroMIPS extension"},
    {0x103, 2, "FPU with S, D, and W formats"},
    {0x103, 3, "Multi-threading extension"},
    {0x103, 4, "MIPS16 extension"},
    {0x103, 5, "SmartMIPS extension"},
    {0x203, 0, "MDMX instruction set"},
    {0x203, 1, "MIPS3D instruction set"},
    {0x203, 2, "Paired-single instructions"},
    {0x203, 3, "MIPS DSP extension"},
    {0x203, 4, "MIPS DSP Release 2 extension"},
    {0x203, 5, "Loongson (Godson) MMX instruction set"},
    {0x203, 6, "Ingenic Media Extension"},
};

// The answer of the export, or nothing when it reports zevStatusInvalidArgument.
std::optional<std::string> textOf(zevEnumeration enumeration, zev32u value)
{
    // 256 bytes leave ample room, since the longest published text has 55 characters. A result of
    // zevStatusInsufficientBuffer would therefore be a failure here and not a case to handle.
    char buffer[256];
    // The length goes in as the capacity and comes back as the number of characters written, so it
    // has to be set again before every call.
    zevSize length = sizeof buffer;
    const zevStatus status = zevLibrary_GetString(enumeration, value, buffer, &length);
    // Only this status means that there is no text. Any other failure is reported by the
    // expectation below instead of being passed off as a missing text.
    if (status == zevStatusInvalidArgument)
        return std::nullopt;
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with a
    // result cannot do.
    EXPECT_EQ(status, zevStatusOk) << enumeration << " " << value;
    // The text has no terminator, so the string is built from the reported length.
    return std::string(buffer, length);
}

// The range test relies on the system selectors having consecutive values from x86 to SPARC. The
// generic selector lies outside the range and is looked up directly.
bool fallsBackToGenericSystemTexts(zevEnumeration enumeration)
{
    return enumeration >= zevEnumerationX86SystemFeature && enumeration <= zevEnumerationSparcSystemFeature;
}

// What the export must answer for (enumeration, value), from the published table alone.
std::optional<std::string> expectedText(zevEnumeration enumeration, zev32u value)
{
    // Built on the first call and kept, because the sweeps below ask for several hundred thousand
    // pairs.
    static const std::map<std::pair<zev32u, zev32u>, std::string> table = [] {
        std::map<std::pair<zev32u, zev32u>, std::string> byKey;
        // A second row with the same key would replace the first one here.
        // EveryPublishedValueHasItsText walks the array itself, so two rows that disagree about a
        // key cannot both pass there.
        for (const Expected& row : publishedTexts)
            byKey[{row.enumeration, row.value}] = row.text;
        return byKey;
    }();
    // The selector's own rows come first and the generic ones only after a miss. For the x86
    // system selector, value 33 is found here as "SSE registers", while value 0 misses and becomes
    // "CPU cycle counter" below.
    if (auto it = table.find({enumeration, value}); it != table.end())
        return it->second;
    // A value that is in neither table still ends as nothing: the generic rows stop at 5, so value
    // 6 of a system selector has no text.
    if (fallsBackToGenericSystemTexts(enumeration))
        if (auto it = table.find({zevEnumerationGenericSystemFeature, value}); it != table.end())
            return it->second;
    return std::nullopt;
}

// Checks the direction from table to export: every row must be answered. NoOtherValueHasAText
// checks the opposite direction, that nothing beyond the rows is answered.
TEST(EnumerationStrings, EveryPublishedValueHasItsText)
{
    // The expected text is wrapped in an optional string so that the contents are compared, not
    // the pointers, and so that a missing answer shows up as a mismatch.
    for (const Expected& row : publishedTexts)
        EXPECT_EQ(textOf(row.enumeration, row.value), std::optional<std::string>(row.text))
            << std::hex << "enumeration 0x" << row.enumeration << ", value 0x" << row.value;
    // The loop alone would also pass with rows missing from the table, so the row count is pinned.
    // A row added to or removed from publishedTexts must change this number, and usually the sum
    // in the next sweep as well.
    EXPECT_EQ(std::size(publishedTexts), 212u);
}

// Covers the architectures without system rows of their own too, such as PowerPC, where the
// fallback is the only source of texts.
TEST(EnumerationStrings, SystemSelectorsOfEveryArchitectureFallBackToTheGenericTexts)
{
    // Bits 0 to 5 are all the generic rows. Both sides of the comparison come from the export, so
    // this loop would also pass if both had no text; the two literal texts after it rule that out.
    for (zevEnumeration enumeration = zevEnumerationX86SystemFeature; enumeration <= zevEnumerationSparcSystemFeature;
         ++enumeration)
        for (zev32u bit = 0; bit <= 5; ++bit)
            EXPECT_EQ(textOf(enumeration, bit), textOf(zevEnumerationGenericSystemFeature, bit))
                << std::hex << enumeration << " " << bit;
    EXPECT_EQ(textOf(zevEnumerationX86SystemFeature, 5), "Single hardware thread");
    EXPECT_EQ(textOf(zevEnumerationPowerPCSystemFeature, 0), "CPU cycle counter");
}

// No selector or value outside the published tables has a text: every selector up to 0x1000 and
// a few far beyond, against the bit numbers and some large values, and the whole neighbourhood of
// the microarchitecture codes (every architecture and vendor byte that is used, and more).
TEST(EnumerationStrings, NoOtherValueHasAText)
{
    // 0 to 129 goes well past the largest small value in the table, vendor 63, so the gaps between
    // the rows and the values after their ends are both met.
    std::vector<zev32u> values;
    for (zev32u v = 0; v < 130; ++v)
        values.push_back(v);
    // 0x100 and 0x10000 would be taken for value 0 by a lookup that kept only the low 8 or 16
    // bits; the others lie around the sign bit and at the top of the range.
    for (zev32u v : {0x100u, 0x10000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu})
        values.push_back(v);

    std::vector<zevEnumeration> enumerations;
    for (zevEnumeration e = 0; e <= 0x1000; ++e)
        enumerations.push_back(e);
    // The same idea for selectors: 0x10101 cut to 16 bits would be 0x101, and 0x80000301 without
    // its top bit would be 0x301, both of which have rows.
    for (zevEnumeration e : {0x10101u, 0x80000301u, 0xFFFFFFFFu})
        enumerations.push_back(e);

    // Counts the answers found. Each one is already compared with the table, so the total shows
    // that the sweep really reached the rows it is meant to cover.
    int texts = 0;
    for (zevEnumeration enumeration : enumerations) {
        // These two answers depend on the processor and not on publishedTexts, so expectedText
        // cannot predict them.
        if (enumeration == zevEnumerationCpuModelName || enumeration == zevEnumerationCpuFullName)
            continue; // the names, tested below
        for (zev32u value : values) {
            const std::optional<std::string> found = textOf(enumeration, value);
            // Fatal, so that one broken table stops the sweep at its first wrong pair instead of
            // printing a message for each of more than half a million.
            ASSERT_EQ(found, expectedText(enumeration, value)) << std::hex << enumeration << " " << value;
            texts += found.has_value();
        }
    }
    // The 162 published rows outside the microarchitectures, the Unknown microarchitecture, and
    // the six generic texts again through each of the six fallback selectors.
    EXPECT_EQ(texts, 162 + 1 + 36);

    // Each limit lies beyond the largest part used in the table: architecture 5, vendor 0x2A and
    // index 0x101. That makes 8 * 70 * 273 = 152880 codes, most of which must have no text.
    for (zev32u architecture = 0; architecture <= 7; ++architecture)
        for (zev32u vendor = 0; vendor <= 0x45; ++vendor)
            for (zev32u index = 0; index <= 0x110; ++index) {
                // The architecture is in the top byte, the vendor in the next and the index in the
                // low 16 bits. Architecture 1, vendor 1 and index 0x0B give 0x0101000B, "Sandy
                // Bridge"; vendor 20 is the byte 0x14 of the Cortex rows.
                const zev32u code = architecture << 24 | vendor << 16 | index;
                ASSERT_EQ(textOf(zevEnumerationCpuMicroarchitecture, code),
                          expectedText(zevEnumerationCpuMicroarchitecture, code))
                    << std::hex << code;
            }
    // The code of "P5" with another architecture byte: a match on vendor and index alone must not
    // be enough.
    EXPECT_EQ(textOf(zevEnumerationCpuMicroarchitecture, 0xFF010001), std::nullopt);
}

// A buffer filled with a pattern, to show which bytes a call wrote.
class GetString : public ::testing::Test {
protected:
    // Not an ASCII character and not zero, so neither a copied text nor a stray terminator can
    // pass for an untouched byte.
    static constexpr unsigned char pattern = 0xA5;
    // Longer than the longest published text, 55 characters, so a full-size call always has bytes
    // left over to check.
    unsigned char buffer[64];

    // Runs before each test, and is called again by hand where one test makes a second successful
    // call.
    void SetUp() override { std::memset(buffer, pattern, sizeof buffer); }

    // True if every byte from this index to the end still holds the pattern. From 0 it shows that
    // a call wrote nothing at all.
    bool untouchedFrom(std::size_t from) const
    {
        for (std::size_t i = from; i < sizeof buffer; ++i)
            if (buffer[i] != pattern)
                return false;
        return true;
    }

    // Takes exactly the given number of bytes, because nothing in the buffer marks the end of the
    // text.
    std::string copied(zevSize length) const { return std::string(reinterpret_cast<const char*>(buffer), length); }
};

// Tries both a capacity that fits exactly and one with room to spare, since a terminator could be
// added only when there is space for it.
TEST_F(GetString, CopiesTheTextWithoutTerminatorAndLeavesTheRestOfTheBuffer)
{
    // Exactly the length of "Invalid argument". A call that wanted room for a terminator would
    // refuse this capacity, and one that wrote it anyway would change byte 16.
    zevSize length = 16;
    EXPECT_EQ(zevLibrary_GetString(zevEnumerationStatus, zevStatusInvalidArgument, buffer, &length), zevStatusOk);
    EXPECT_EQ(length, 16u);
    EXPECT_EQ(copied(16), "Invalid argument");
    EXPECT_TRUE(untouchedFrom(16));

    // Restores the pattern over the first text, so that the check of the bytes after the second
    // one starts from a known state.
    SetUp();
    // The capacity of 64 must be replaced by the length of the text, 33.
    length = sizeof buffer;
    EXPECT_EQ(zevLibrary_GetString(zevEnumerationCpuVendor, 41, buffer, &length), zevStatusOk);
    EXPECT_EQ(length, 33u);
    EXPECT_EQ(copied(33), "Institute of Computing Technology");
    EXPECT_TRUE(untouchedFrom(33));
}

TEST_F(GetString, ShortBufferGetsTheRequiredLengthAndIsNotTouched)
{
    // Nothing, almost nothing, and one byte less than the 16 needed, where an off-by-one in the
    // capacity check would show.
    for (zevSize capacity : {0u, 1u, 15u}) {
        // A fresh copy each round, because the call overwrites it with the required length;
        // reusing it would offer 16 bytes the second time and succeed.
        zevSize length = capacity;
        EXPECT_EQ(zevLibrary_GetString(zevEnumerationStatus, zevStatusInvalidArgument, buffer, &length),
                  zevStatusInsufficientBuffer);
        EXPECT_EQ(length, 16u) << capacity;
        EXPECT_TRUE(untouchedFrom(0)) << capacity;
    }
    // The longest text of all, asked for its length with a capacity of 0.
    zevSize length = 0;
    EXPECT_EQ(zevLibrary_GetString(zevEnumerationX86IsaFeature, zevX86IsaFeatureFSGSBASE, buffer, &length),
              zevStatusInsufficientBuffer);
    EXPECT_EQ(length, std::strlen("RDFSBASE, RDGSBASE, WRFSBASE, and WRGSBASE instructions"));
    EXPECT_TRUE(untouchedFrom(0));
}

TEST_F(GetString, ValueWithoutTextIsInvalidAndWritesNothing)
{
    // Mostly the first value after the end of a table, such as status 11 or x86 SIMD feature 22,
    // along with a value in a gap (vendor 13, between 12 and 20) and selectors that have no rows.
    const std::pair<zevEnumeration, zev32u> invalid[] = {
        {zevEnumerationCpuVendor, 13},           {zevEnumerationX86SystemFeature, 42},
        {zevEnumerationArmSystemFeature, 33},    {0x104, 0},
        {0x200, 0},                              {zevEnumerationX86IsaFeature, 37},
        {zevEnumerationX86SimdFeature, 22},      {zevEnumerationStatus, 11},
        {zevEnumerationCpuMicroarchitecture, 0x0101000F}, {0xFFFFFFFF, 0}};
    for (auto [enumeration, value] : invalid) {
        zevSize length = sizeof buffer;
        EXPECT_EQ(zevLibrary_GetString(enumeration, value, buffer, &length), zevStatusInvalidArgument)
            << std::hex << enumeration << " " << value;
        // Unlike a short buffer, an invalid value leaves the length alone, so here the caller
        // still finds its own capacity in it.
        EXPECT_EQ(length, sizeof buffer);
        EXPECT_TRUE(untouchedFrom(0));
    }
}

// Fixes which error wins when several apply, and that either pointer alone is enough for the null
// pointer status.
TEST_F(GetString, NullPointersAreCheckedBeforeTheEnumeration)
{
    zevSize length = sizeof buffer;
    // This selector with valid pointers gives zevStatusInvalidArgument, as the test above shows,
    // so the null pointer status proves which check comes first.
    EXPECT_EQ(zevLibrary_GetString(0xFFFFFFFF, 0, nullptr, &length), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetString(zevEnumerationStatus, 0, nullptr, &length), zevStatusNullPointer);
    EXPECT_EQ(length, sizeof buffer);
    EXPECT_EQ(zevLibrary_GetString(zevEnumerationStatus, 0, buffer, nullptr), zevStatusNullPointer);
    EXPECT_EQ(zevLibrary_GetString(zevEnumerationStatus, 0, nullptr, nullptr), zevStatusNullPointer);
    EXPECT_TRUE(untouchedFrom(0));
}

// Calls the lookup beneath the export with a description made here, so the result does not depend
// on the processor running the test.
TEST(ProcessorNameTexts, NamesAreTheDescriptionsSpansWhateverTheValue)
{
    // A local description, empty of names until the spans are set below. The value is varied in
    // both states to show that it plays no part for these two selectors.
    zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
    for (zev32u value : {0u, 7u, 0xFFFFFFFFu}) {
        EXPECT_EQ(zevra::texts::enumerationText(info, zevEnumerationCpuModelName, value).length, 0u);
        EXPECT_EQ(zevra::texts::enumerationText(info, zevEnumerationCpuFullName, value).length, 0u);
    }
    static const char model[] = "Core i7-2600K", full[] = "Intel Core i7-2600K";
    // The lengths count the characters without the terminator: 13 for the model and 19 with "Intel
    // " before it.
    info.modelName = {model, 13};
    info.fullName = {full, 19};
    for (zev32u value : {0u, 7u, 0xFFFFFFFFu}) {
        const zevra::TextSpan m = zevra::texts::enumerationText(info, zevEnumerationCpuModelName, value);
        const zevra::TextSpan f = zevra::texts::enumerationText(info, zevEnumerationCpuFullName, value);
        // Compares addresses and not characters: the lookup must hand on the span of the
        // description itself, not a copy of the text.
        EXPECT_EQ(m.text, model);
        EXPECT_EQ(m.length, 13u);
        EXPECT_EQ(f.text, full);
        EXPECT_EQ(f.length, 19u);
    }
}

// After zevLibrary_Init the names describe this processor: the model name is its brand string
// cleaned up, the full name that behind the vendor's text.
TEST(ProcessorNameTexts, AfterInitTheNamesDescribeThisProcessor)
{
    // Fatal, since the names checked below describe this processor only once initialisation has
    // succeeded.
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    const zevra::ProcessorReader& cpu = zevra::runningProcessor();

    // The name expected when the processor reports no brand string, or one of which nothing is
    // left after cleaning.
    std::string expectedModel = "x86-64 compatible";
    // CPUID leaf 0x80000000 returns the highest extended leaf in EAX. The brand string takes
    // leaves 0x80000002 to 0x80000004, so all three must exist before they are read.
    if (cpu.cpuid(0x80000000).eax >= 0x80000004) {
        // Three leaves of four 32-bit registers, 3 * 16 = 48 bytes.
        char brand[48];
        for (uint32_t i = 0; i < 3; ++i) {
            const zevra::CpuidRegisters r = cpu.cpuid(0x80000002 + i);
            // The characters are laid out in the order EAX, EBX, ECX, EDX. Another order would
            // shuffle the name in groups of four; leaf 0x80000003 fills bytes 16 to 31.
            const uint32_t words[4] = {r.eax, r.ebx, r.ecx, r.edx};
            std::memcpy(brand + 16 * i, words, 16);
        }
        // The cleaning works in place and returns the new length, so the buffer is read again only
        // up to n. Zero keeps the name set above.
        if (const std::size_t n = zevra::normaliseBrandString(brand))
            expectedModel.assign(brand, n);
    }
    const std::optional<std::string> model = textOf(zevEnumerationCpuModelName, 0);
    // Fatal, because the lines below dereference the optional.
    ASSERT_TRUE(model);
    EXPECT_EQ(*model, expectedModel);

    zevCpuVendor vendor = zevra::processorInfo.vendor;
    // An arbitrary value, which must make no difference to a name.
    const std::optional<std::string> full = textOf(zevEnumerationCpuFullName, 12345);
    // Without a known vendor there is no prefix, and the full name is the model name alone.
    // Otherwise the vendor's text and one space go before it, as in "Intel Core i7-2600K".
    if (vendor == zevCpuVendorUnknown)
        EXPECT_EQ(full, model);
    else
        EXPECT_EQ(full, *textOf(zevEnumerationCpuVendor, vendor) + " " + *model);

    // The names follow the same buffer protocol as the constant texts.
    char shortBuffer[64];
    // One byte too few. The expected model name is never empty, as the default stands in for an
    // empty brand string, so the subtraction does not wrap.
    zevSize length = model->size() - 1;
    EXPECT_EQ(zevLibrary_GetString(zevEnumerationCpuModelName, 0, shortBuffer, &length), zevStatusInsufficientBuffer);
    EXPECT_EQ(length, model->size());
}

} // namespace
