// SPDX-License-Identifier: BSD-3-Clause
// Vendor strings, signatures and microarchitecture rules, from register values.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "cpu/microarchitecture.h"
#include "cpu/vendor.h"
#include "tests/support/recorded.h"

namespace {
using zevra::CpuSignature;

zevCpuVendor vendorOf(const std::string& text)
{
    uint32_t words[3];
    std::memcpy(words, text.data(), 12); // x86 is little-endian, like the registers' characters
    return zevra::decodeVendor(words[0], words[1], words[2]);
}

// The twelve characters of a row of the library's table, from its register words.
std::string textOf(const zevra::VendorString& row)
{
    const uint32_t words[3] = {row.ebx, row.edx, row.ecx};
    char text[12];
    std::memcpy(text, words, 12);
    return std::string(text, 12);
}

// Every string of the table names its vendor, and every string one character away from one of
// them (that character one code higher or lower, or in the other case) names none, unless it is
// another string of the table.
TEST(Vendor, EveryStringOfTheTableAndEveryNearMiss)
{
    std::set<std::string> strings;
    for (const zevra::VendorString& row : zevra::vendorStrings) {
        const std::string text = textOf(row);
        EXPECT_TRUE(strings.insert(text).second) << '"' << text << "\" twice";
        EXPECT_NE(row.vendor, zevCpuVendorUnknown) << '"' << text << '"';
        EXPECT_NE(zevra::vendorText(row.vendor).length, 0u) << '"' << text << '"';
        EXPECT_EQ(vendorOf(text), row.vendor) << '"' << text << '"';
    }
    EXPECT_EQ(strings.size(), 16u);
    for (const std::string& text : strings)
        for (std::size_t i = 0; i < text.size(); ++i)
            for (const char replacement : {char(text[i] + 1), char(text[i] - 1), char(text[i] ^ 0x20)}) {
                std::string near = text;
                near[i] = replacement;
                if (!strings.count(near)) {
                    EXPECT_EQ(vendorOf(near), zevCpuVendorUnknown) << '"' << near << '"';
                }
            }
}

// The strings whose recognition is easiest to get wrong, written out here rather than read from
// the table: the test above cannot see a string missing from it or misspelt in it. The two
// alternative AMD strings, Transmeta's second, RDC's with two spaces; then strings a processor
// may really answer that name no vendor of the table, or one character off.
TEST(Vendor, StringsWrittenOut)
{
    const struct {
        const char text[13];
        zevCpuVendor vendor;
    } cases[] = {
        {"GenuineIntel", zevCpuVendorIntel},
        {"AuthenticAMD", zevCpuVendorAMD},
        {"AMDisbetter!", zevCpuVendorAMD},
        {"AMD ISBETTER", zevCpuVendorAMD},
        {"GenuineTMx86", zevCpuVendorTransmeta},
        {"Genuine  RDC", zevCpuVendorRDCSemiconductor},
        {"Vortex86 SoC", zevCpuVendorDMPElectronics},
        // Exact comparison: one character off, a different case, one space less, or another
        // vendor's string is Unknown.
        {"GenuineInteL", zevCpuVendorUnknown},
        {"GenuineIntem", zevCpuVendorUnknown},
        {"genuineIntel", zevCpuVendorUnknown},
        {"Genuine RDC ", zevCpuVendorUnknown},
        {"AMDISBETTER!", zevCpuVendorUnknown},
        {"HygonGenuine", zevCpuVendorUnknown},
        {"  Shanghai  ", zevCpuVendorUnknown},
        {"KVMKVMKVM\0\0\0", zevCpuVendorUnknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vendorOf(std::string(c.text, 12)), c.vendor) << '"' << std::string(c.text, 12) << '"';
    EXPECT_EQ(zevra::decodeVendor(0, 0, 0), zevCpuVendorUnknown);
}

TEST(Vendor, RegistersAreReadInTheOrderEbxEdxEcx)
{
    // "GenuineIntel" with EDX and ECX swapped reads "GenuntelineI".
    uint32_t words[3];
    // The words become "Genu", "ineI" and "ntel". Three different words are needed here: a string
    // such as "RiseRiseRise" decodes alike in any register order and would hide a swap.
    std::memcpy(words, "GenuineIntel", 12);
    EXPECT_EQ(zevra::decodeVendor(words[0], words[1], words[2]), zevCpuVendorIntel);
    EXPECT_EQ(zevra::decodeVendor(words[0], words[2], words[1]), zevCpuVendorUnknown);
}

TEST(Signature, FieldsAndDisplayValues)
{
    // From the low end of EAX: stepping in bits 0-3, base model 4-7, base family 8-11, type 12-13,
    // extended model 16-19 and extended family 20-27. The displayed model is extended model * 16 +
    // base model, the displayed family is base family + extended family. For 0x000306A9 that gives
    // stepping 9, model 3 * 16 + 0xA = 0x3A and family 6 + 0 = 6.
    const struct {
        uint32_t eax;
        // The braces fill the members by position, so reordering the members of CpuSignature would
        // silently shift the expected values. The largest family, 0xF + 0xFF = 270, needs more
        // than eight bits.
        CpuSignature expected; // model, family, base model, base family, stepping, ext. model, ext. family, type
    } cases[] = {
        {0x000306A9, {0x3A, 6, 0xA, 6, 9, 3, 0, 0}},        // Ivy Bridge
        {0x00600F20, {2, 21, 2, 0xF, 0, 0, 6, 0}},          // Piledriver: family 15 + 6
        {0x00A10F11, {0x11, 25, 1, 0xF, 1, 1, 0xA, 0}},     // this build machine's Zen 4
        {0x00001632, {3, 6, 3, 6, 2, 0, 0, 1}},             // processor type 1 (OverDrive)
        // Reserved bits 14-15 and 28-31 are ignored; the eight-bit extended family is whole.
        {0xF000C000, {0, 0, 0, 0, 0, 0, 0, 0}},
        {0x0FF00F00, {0, 0xF + 0xFF, 0, 0xF, 0, 0, 0xFF, 0}},
        // The extended fields count whatever the base family is.
        {0x00F50600, {0x50, 6 + 0xF, 0, 6, 0, 5, 0xF, 0}},
    };
    for (const auto& c : cases) {
        const CpuSignature s = zevra::decodeSignature(c.eax);
        // Adds the register value in hexadecimal to a failure of any of the eight comparisons that
        // follow, which otherwise would not tell which row they belong to.
        SCOPED_TRACE(testing::Message() << std::hex << c.eax);
        EXPECT_EQ(s.model, c.expected.model);
        EXPECT_EQ(s.family, c.expected.family);
        EXPECT_EQ(s.baseModel, c.expected.baseModel);
        EXPECT_EQ(s.baseFamily, c.expected.baseFamily);
        EXPECT_EQ(s.stepping, c.expected.stepping);
        EXPECT_EQ(s.extendedModel, c.expected.extendedModel);
        EXPECT_EQ(s.extendedFamily, c.expected.extendedFamily);
        EXPECT_EQ(s.processorType, c.expected.processorType);
    }
}

TEST(Signature, ExtendedRangeBelow0x80000000CountsAsNone)
{
    EXPECT_EQ(zevra::decodeExtendedRange(0x00000004), 0u);
    // The last value below the limit and, on the next line, the first one at it: 0x7FFFFFFF
    // becomes 0, while 0x80000000 is kept as it is. Larger answers are passed on without a cap.
    EXPECT_EQ(zevra::decodeExtendedRange(0x7FFFFFFF), 0u);
    EXPECT_EQ(zevra::decodeExtendedRange(0x80000000), 0x80000000u);
    EXPECT_EQ(zevra::decodeExtendedRange(0x8000001E), 0x8000001Eu);
    EXPECT_EQ(zevra::decodeExtendedRange(0xC0000001), 0xC0000001u);
}

// Fields not passed in keep their unread values, so the codes expected below have to follow from
// family, model and extended model alone.
CpuSignature signature(uint16_t family, uint16_t model, uint8_t extendedModel)
{
    CpuSignature s = zevra::unreadSignature;
    s.family = family;
    s.model = model;
    s.extendedModel = extendedModel;
    return s;
}

TEST(Microarchitecture, IntelRules)
{
    // Family and model are the displayed values, with the extended parts already added in. An
    // expected 0 means that the pair has no code; the neighbours of listed models are there to
    // catch a rule written as a range.
    const struct {
        uint16_t family, model;
        zevCpuMicroarchitecture expected;
    } cases[] = {
        {6, 0x0F, zevCpuMicroarchitectureConroe},    {6, 0x16, zevCpuMicroarchitectureConroe},
        {6, 0x17, zevCpuMicroarchitecturePenryn},    {6, 0x1D, zevCpuMicroarchitecturePenryn},
        {6, 0x1A, zevCpuMicroarchitectureNehalem},   {6, 0x1E, zevCpuMicroarchitectureNehalem},
        {6, 0x1F, zevCpuMicroarchitectureNehalem},   {6, 0x25, zevCpuMicroarchitectureNehalem},
        {6, 0x2C, zevCpuMicroarchitectureNehalem},   {6, 0x2E, zevCpuMicroarchitectureNehalem},
        {6, 0x2F, zevCpuMicroarchitectureNehalem},   {6, 0x1C, zevCpuMicroarchitectureBonnell},
        {6, 0x26, zevCpuMicroarchitectureBonnell},   {6, 0x27, zevCpuMicroarchitectureSaltwell},
        {6, 0x35, zevCpuMicroarchitectureSaltwell},  {6, 0x36, zevCpuMicroarchitectureSaltwell},
        {6, 0x2A, zevCpuMicroarchitectureSandyBridge}, {6, 0x2D, zevCpuMicroarchitectureSandyBridge},
        {6, 0x3A, zevCpuMicroarchitectureIvyBridge}, {6, 0x3C, zevCpuMicroarchitectureHaswell},
        {11, 1, zevCpuMicroarchitectureKnightsCorner},
        {15, 0, zevCpuMicroarchitectureWillamette},  {15, 1, zevCpuMicroarchitectureWillamette},
        {15, 2, zevCpuMicroarchitectureWillamette},  {15, 3, zevCpuMicroarchitecturePrescott},
        {15, 4, zevCpuMicroarchitecturePrescott},    {15, 6, zevCpuMicroarchitecturePrescott},
        // Not listed: no code.
        {6, 0x3E, 0}, {6, 0x3F, 0}, {6, 0x45, 0}, {6, 0x0E, 0}, {6, 0, 0}, {15, 5, 0}, {15, 7, 0},
        {11, 0, 0}, {11, 2, 0}, {5, 0x3A, 0}, {7, 0x3A, 0}, {0x16, 0x3A, 0},
        // The model of one family means nothing in another.
        {15, 0x3C, 0}, {11, 0x1A, 0}, {6, 1, 0},
    };
    // The extended model is 0 even for model 0x3A, where a real signature would hold 3. The Intel
    // rules must therefore work from the full model number.
    for (const auto& c : cases)
        EXPECT_EQ(zevra::decodeMicroarchitecture(zevCpuVendorIntel, signature(c.family, c.model, 0)), c.expected)
            << "family " << c.family << " model 0x" << std::hex << c.model;
}

TEST(Microarchitecture, AmdRulesWithFamily21InItsThreeOrderedRules)
{
    // Families are decimal displayed values: 21 is base family 15 plus extended family 6. In each
    // row the extended model is the model divided by 16, as a real signature would have it, for
    // example 0x38 with 3. From extended model 5 upwards family 21 has no code.
    const struct {
        uint16_t family, model;
        uint8_t extendedModel;
        zevCpuMicroarchitecture expected;
    } cases[] = {
        {15, 0x6B, 6, zevCpuMicroarchitectureK8},   {17, 3, 0, zevCpuMicroarchitectureK8},
        {16, 4, 0, zevCpuMicroarchitectureK10},     {18, 1, 0, zevCpuMicroarchitectureK10},
        {20, 2, 0, zevCpuMicroarchitectureBobcat},  {22, 0x30, 3, zevCpuMicroarchitectureJaguar},
        {19, 1, 0, 0}, {14, 0, 0, 0}, {23, 1, 0, 0}, {25, 0x11, 1, 0}, {6, 0x3A, 3, 0},
        // Family 21, rule 1: models 0 and 1.
        {21, 0x00, 0, zevCpuMicroarchitectureBulldozer}, {21, 0x01, 0, zevCpuMicroarchitectureBulldozer},
        // Rule 2 before rule 3: model 2 has extended model 0, which rule 3 calls Bulldozer.
        {21, 0x02, 0, zevCpuMicroarchitecturePiledriver}, {21, 0x10, 1, zevCpuMicroarchitecturePiledriver},
        {21, 0x13, 1, zevCpuMicroarchitecturePiledriver},
        // Rule 3, by extended model.
        {21, 0x0F, 0, zevCpuMicroarchitectureBulldozer}, {21, 0x11, 1, zevCpuMicroarchitecturePiledriver},
        {21, 0x2F, 2, zevCpuMicroarchitecturePiledriver}, {21, 0x30, 3, zevCpuMicroarchitectureSteamroller},
        {21, 0x38, 3, zevCpuMicroarchitectureSteamroller}, {21, 0x4F, 4, zevCpuMicroarchitectureSteamroller},
        {21, 0x50, 5, 0}, {21, 0x60, 6, 0}, {21, 0xFF, 15, 0},
    };
    // The family goes out before std::hex and so prints in decimal, as in the table; just the
    // model is hexadecimal.
    for (const auto& c : cases)
        EXPECT_EQ(zevra::decodeMicroarchitecture(zevCpuVendorAMD, signature(c.family, c.model, c.extendedModel)), c.expected)
            << "family " << c.family << " model 0x" << std::hex << c.model;
}

TEST(Microarchitecture, OtherVendorsGetNoCodeWhateverTheSignature)
{
    // Each of these signatures has a code under Intel or AMD: 6/0x3A is Ivy Bridge, 21/2
    // Piledriver, 15/2 Willamette and 6/0x0F Conroe. A result of 0 can therefore only come from
    // the vendor.
    for (const zevCpuVendor vendor : {zevCpuVendorUnknown, zevCpuVendorVIA, zevCpuVendorTransmeta, zevCpuVendorCyrix,
                                      zevCpuVendorDMPElectronics})
        for (const CpuSignature& s : {signature(6, 0x3A, 3), signature(21, 2, 0), signature(15, 2, 0), signature(6, 0x0F, 0)})
            EXPECT_EQ(zevra::decodeMicroarchitecture(vendor, s), 0u) << vendor;
}

// The steps meet: leaf 0, leaf 1 and the decoders through the seam.
TEST(Identification, ProbesVendorSignatureAndMicroarchitectureInOrder)
{
    // The first argument of Dump is the maximum basic leaf, and leaf takes the leaf number
    // followed by EAX, EBX, ECX and EDX.
    const zevra::ProcessorInfo ivy = zevra::test::Dump(1, "GenuineIntel").leaf(1, 0x000306A9, 0, 0, 0).identify();
    EXPECT_EQ(ivy.vendor, zevCpuVendorIntel);
    EXPECT_EQ(ivy.signature.model, 0x3A);
    EXPECT_EQ(ivy.microarchitecture, zevCpuMicroarchitectureIvyBridge);
    // Compares addresses, not contents: identification must store the very pointer that
    // preferenceChainOf returns for the code.
    EXPECT_EQ(ivy.preferenceChain, zevra::preferenceChainOf(zevCpuMicroarchitectureIvyBridge));

    // A maximum basic leaf of 0 leaves the signature unread, even though leaf 1 would answer.
    const zevra::ProcessorInfo noLeaf1 = zevra::test::Dump(0, "GenuineIntel").leaf(1, 0x000306A9, 0, 0, 0).identify();
    EXPECT_EQ(noLeaf1.vendor, zevCpuVendorIntel);
    // Base family and stepping are four-bit fields, so 0xFF cannot come from a register and marks
    // them as unread. The displayed family is 0 instead, which matches no rule.
    EXPECT_EQ(noLeaf1.signature.baseFamily, 0xFF);
    EXPECT_EQ(noLeaf1.signature.stepping, 0xFF);
    EXPECT_EQ(noLeaf1.signature.family, 0);
    EXPECT_EQ(noLeaf1.microarchitecture, 0u);
    // The chain pointer is still valid here and leads to an empty chain, whose first element is
    // the terminating 0.
    EXPECT_EQ(noLeaf1.preferenceChain[0], 0u);
}

TEST(Identification, ExtendedMaximumBelow0x80000000ReadsNoExtendedLeaf)
{
    // The extended leaves would say LAHF, LZCNT and SYSCALL and describe a level-2 cache; with
    // 0x80000000 answering 4 none of them is read.
    zevra::test::Dump dump(1, "AuthenticAMD");
    // ECX 0x21 has bits 0 and 5 set, LAHF and LZCNT; EDX 0x800 is bit 11, SYSCALL. In leaf
    // 0x80000006 the upper half of ECX is the cache size in KB: 0x0200 is 512.
    dump.leaf(1, 0x00100F42, 0, 0, 0)
        .leaf(0x80000001, 0, 0, 0x00000021, 0x00000800)
        .leaf(0x80000006, 0, 0, 0x02008140, 0);
    // The control case works on a copy, so that its answer for leaf 0x80000000 does not end up in
    // the dump used below. It proves that the extended leaves are readable and decoded once the
    // range admits them; without it the zeros further down would prove little.
    const zevra::ProcessorInfo withRange = zevra::test::Dump(dump).leaf(0x80000000, 0x80000006, 0, 0, 0).identify();
    EXPECT_TRUE(withRange.isaFeatures & ZEV_FEATURE_MASK(zevX86IsaFeatureLZCNT));
    EXPECT_EQ(withRange.caches.level2.size, 512u * 1024);

    const zevra::ProcessorInfo without = dump.leaf(0x80000000, 0x00000004, 0, 0, 0).identify();
    // The three bits are tested as one mask, so a single one of them is enough to fail.
    EXPECT_FALSE(without.isaFeatures & (ZEV_FEATURE_MASK(zevX86IsaFeatureLZCNT) | ZEV_FEATURE_MASK(zevX86IsaFeatureLAHFSAHF64) |
                                        ZEV_FEATURE_MASK(zevX86IsaFeatureSYSCALL)));
    EXPECT_EQ(without.caches.level2.size, 0u);
}

} // namespace
