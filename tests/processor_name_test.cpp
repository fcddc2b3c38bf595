// SPDX-License-Identifier: BSD-3-Clause
// The processor names: the brand-string normaliser on the published examples, on brand strings
// of recorded processors and on one case per rule; the normaliser against random buffers between
// guard pages; and name building on made-up processors.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/identification.h"
#include "cpu/processor_name.h"
#include "cpu/processor_reader.h"
#include "cpu/processor_info.h"
#include "tests/support/system.h"
#include "zevra.h"

namespace {
using namespace std::string_literals;
using namespace std::string_view_literals;
using zevra::brandStringLength;

// The model name the normaliser makes of a brand string, padded with zeros as CPUID pads it.
std::string modelNameOf(std::string_view brand)
{
    // Zero-filled, so a brand shorter than 48 characters is followed by zeros.
    char buffer[brandStringLength] = {};
    // A brand of 48 characters or more fills the buffer and leaves no terminating zero; what is
    // beyond the 48th character is cut off.
    std::memcpy(buffer, brand.data(), std::min(brand.size(), brandStringLength));
    // The normaliser rewrites the buffer in place and returns the length of the name now at its
    // start.
    const std::size_t n = zevra::normaliseBrandString(buffer);
    // The length is taken from n and not from a terminating zero, because a name may fill the
    // whole buffer.
    return std::string(buffer, n);
}

// A processor made of recorded CPUID leaves; every other leaf answers zero. It remembers which
// leaves identification asked for.
struct RecordedProcessor {
    // Keyed by leaf alone: the subleaf is ignored, so a leaf has one answer.
    std::map<uint32_t, zevra::CpuidRegisters> leaves;
    // Mutable because the callback sees the processor through a pointer to const. A leaf is noted
    // even when it has no recorded answer.
    mutable std::vector<uint32_t> asked;

    // Static with an untyped self, because the reader holds plain function pointers and hands its
    // context pointer back to them.
    static zevra::CpuidRegisters cpuid(const void* self, uint32_t leaf, uint32_t)
    {
        const auto& processor = *static_cast<const RecordedProcessor*>(self);
        processor.asked.push_back(leaf);
        const auto it = processor.leaves.find(leaf);
        return it != processor.leaves.end() ? it->second : zevra::CpuidRegisters{};
    }
    // With no bits set here, no extended register state counts as enabled; the names do not depend
    // on it.
    static uint64_t xcr(const void*, uint32_t) { return 0; }
    static uint32_t processors(const void*) { return 4; }

    // The reader keeps a pointer to this object, so the processor must outlive it and stay where
    // it is. The tests pass the reader as a temporary, within one call.
    zevra::ProcessorReader reader() const { return {cpuid, xcr, processors, this}; }

    // Lets a test prove that a leaf was left alone, which the resulting names by themselves could
    // not show.
    bool wasAsked(uint32_t leaf) const { return std::find(asked.begin(), asked.end(), leaf) != asked.end(); }

    // Packs four characters as CPUID does, the first one in the lowest byte, which is what copying
    // the bytes gives on a little-endian processor.
    static uint32_t word(const char* four)
    {
        uint32_t w;
        std::memcpy(&w, four, 4);
        return w;
    }

    // The parameter type admits only arrays of 13 characters, that is twelve letters and the zero,
    // so a literal of the wrong length does not compile.
    void setVendorString(const char (&vendor)[13])
    {
        // CPUID spreads the vendor over EBX, EDX and ECX in that order, while the registers are
        // listed here with ECX before EDX; hence offset 8 before offset 4. "AuthenticAMD" becomes
        // "Auth" in EBX, "cAMD" in ECX and "enti" in EDX. The 1 in EAX is the highest basic leaf.
        leaves[0] = {1, word(vendor), word(vendor + 8), word(vendor + 4)};
    }

    // The three brand leaves are recorded whatever maximum is given. A test can thus announce a
    // range that excludes them and check that they are not read even though they would answer.
    void setBrandString(std::string_view brand, uint32_t maxExtendedLeaf = 0x80000008)
    {
        char characters[brandStringLength] = {};
        std::memcpy(characters, brand.data(), std::min(brand.size(), brandStringLength));
        for (uint32_t i = 0; i < 3; ++i) {
            // Sixteen characters to a leaf: characters 0 to 15 go to 0x80000002, 16 to 31 to
            // 0x80000003 and 32 to 47 to 0x80000004.
            const char* c = characters + 16 * i;
            leaves[0x80000002 + i] = {word(c), word(c + 4), word(c + 8), word(c + 12)};
        }
        leaves[0x80000000] = {maxExtendedLeaf, 0, 0, 0};
    }
};

// A span without text gives a marker instead of building a string from a null pointer, so a name
// that was never set shows up plainly in a failure. The length is used because the text need not
// end in a zero.
std::string textOf(zevra::TextSpan span)
{
    return span.text ? std::string(span.text, span.length) : "<empty>"s;
}

struct BrandExample {
    std::string_view brand;
    zevCpuVendor vendor;
    const char* model;
    const char* full;
};

// Goes through buildProcessorNames, so the CPUID leaves, the normaliser and the vendor prefix are
// tested together. The vendor comes from the row and is not deduced from the brand: the brand text
// loses its own "Intel" or "AMD" and the full name gets it back from the vendor. The last brand
// leaves no words at all, and the model name falls back to "x86-64 compatible".
TEST(ProcessorName, PublishedBrandStringsGiveTheirModelAndFullNames)
{
    // Some brands are longer than 48 characters, such as the one of the Xeon E5620; setBrandString
    // cuts them, so the normaliser sees only part of the frequency.
    const BrandExample examples[] = {
        {"Intel(R) Core(TM) i7-2600K CPU @ 3.40GHz", zevCpuVendorIntel, "Core i7-2600K", "Intel Core i7-2600K"},
        {"Intel(R) Core(TM) i5 CPU       M 430  @ 2.27GHz", zevCpuVendorIntel, "Core i5 430M", "Intel Core i5 430M"},
        {"Intel(R) Core(TM)2 Duo CPU     T7500  @ 2.20GHz", zevCpuVendorIntel, "Core 2 Duo T7500", "Intel Core 2 Duo T7500"},
        {"       Intel(R) Xeon(R) CPU           E5620  @ 2.40GHz", zevCpuVendorIntel, "Xeon E5620", "Intel Xeon E5620"},
        {"Genuine Intel(R) CPU T2300 @ 1.66GHz", zevCpuVendorIntel, "T2300", "Intel T2300"},
        {"Intel(R) Pentium(R) 4 CPU 3.00GHz", zevCpuVendorIntel, "Pentium 4 3.00GHz", "Intel Pentium 4 3.00GHz"},
        {"AMD Athlon(tm) 64 X2 Dual Core Processor 4200+", zevCpuVendorAMD, "Athlon 64 X2 4200+", "AMD Athlon 64 X2 4200+"},
        {"AMD Phenom(tm) II X4 965 Processor", zevCpuVendorAMD, "Phenom II X4 965", "AMD Phenom II X4 965"},
        {"AMD FX(tm)-8150 Eight-Core Processor", zevCpuVendorAMD, "FX-8150", "AMD FX-8150"},
        {"AMD A8-3850 APU with Radeon(tm) HD Graphics", zevCpuVendorAMD, "A8-3850", "AMD A8-3850"},
        {"AMD-K6tm w/ multimedia extensions", zevCpuVendorAMD, "K6", "AMD K6"},
        {"@ 2.0GHz                                      ", zevCpuVendorIntel, "x86-64 compatible", "Intel x86-64 compatible"},
    };
    for (const BrandExample& example : examples) {
        RecordedProcessor processor;
        processor.setBrandString(example.brand);
        // A fresh processor and a fresh info for each example, so no name can be left over from
        // the one before.
        zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
        zevra::buildProcessorNames(processor.reader(), 0x80000008, example.vendor, info);
        EXPECT_EQ(textOf(info.modelName), example.model) << example.brand;
        EXPECT_EQ(textOf(info.fullName), example.full) << example.brand;
    }
}

// Brand strings as recorded processors report them, padding and stray bytes included.
TEST(ProcessorName, RecordedBrandStrings)
{
    // The sv suffix takes the length from the literal itself. Converted from a plain character
    // pointer, "VIA Samuel\0\0M" would end at its first zero and the "M" that the expected name
    // contains would never reach the normaliser.
    const std::pair<std::string_view, const char*> recorded[] = {
        {"              Intel(R) Pentium(R) 4 CPU 3.20GHz"sv, "Pentium 4 3.20GHz"},
        {"Intel(R) Pentium(R) III CPU family      1266MHz"sv, "Pentium III 1266MHz"},
        {"Intel(R) Celeron(R) processor            600MHz"sv, "Celeron 600MHz"},
        {"Genuine Intel(R) CPU            1300  @ 1.66GHz"sv, "1300"},
        {"Intel(R) Core(TM)2 Quad CPU    Q6600  @ 2.40GHz"sv, "Core 2 Quad Q6600"},
        {"Intel(R) Pentium(R) Dual  CPU  E2160  @ 1.80GHz"sv, "Pentium Dual E2160"},
        {"Pentium(R) Dual-Core CPU       T4500  @ 2.30GHz"sv, "Pentium T4500"},
        {"Intel(R) Core(TM) CPU          Q 820  @ 1.73GHz"sv, "Core 820Q"},
        {"Intel(R) Core(TM) i7 CPU       X 990  @ 3.47GHz"sv, "Core i7 990X"},
        {"Intel(R) Atom(TM) Processor E3930 @ 1.30GHz"sv, "Atom E3930"},
        {"QEMU Virtual CPU version (cpu64-rhel6)"sv, "QEMU Virtual version"},
        {"AMD-K5(tm) Processor"sv, "K5"},
        {"AMD-K6(tm) 3D+ Processor"sv, "K6 3D+"},
        {"AMD-K6(tm)-III Processor"sv, "K6-III"},
        {"Athlon XP (Palomin\x7f?00+"sv, "Athlon XP"}, // the bracket never closes
        {"AMD Turion(tm) 64 Mobile Technology ML-34"sv, "Turion 64 Mobile Technology ML-34"},
        {"Mobile AMD Sempron(tm) Processor 3500+"sv, "Mobile Sempron 3500+"},
        {"Dual-Core AMD Opteron(tm) Processor 8220 SE"sv, "Opteron 8220 SE"},
        {"Quad-Core AMD Opteron(tm) Processor 2347 HE"sv, "Opteron 2347 HE"},
        {"AMD Phenom(tm) 9850 Quad-Core Processor"sv, "Phenom 9850"},
        {"AMD Athlon(tm) X4 870K Quad Core Processor     "sv, "Athlon X4 870K Quad Core"},
        {"AMD E-450 APU with Radeon(tm) HD Graphics"sv, "E-450"},
        {"AMD Athlon(tm) 5350 APU with Radeon(tm) R3     "sv, "Athlon 5350 with Radeon R3"},
        {"AMD RX-427BB with AMD Radeon(tm) R7 Graphics   "sv, "RX-427BB with Radeon R7 Graphics"},
        {"AMD Ryzen 9 7940H w/ Radeon 780M Graphics     "sv, "Ryzen 9 7940H w/ Radeon 780M Graphics"},
        {"AMD Ryzen 7 5800HS Creator Edition\0\0    Set bran"sv, "Ryzen 7 5800HS Creator Edition Set bran"},
        {"AMD EPYC"sv, "EPYC"},
        {"Hygon C86 7185 32-core Processor               "sv, "Hygon C86 7185 32-core"},
        {"VIA Samuel\0\0M"sv, "Samuel M"},
    };
    // Calls the normaliser alone, without a vendor or a fallback name, so what is compared is
    // exactly the text it leaves in the buffer.
    for (const auto& [brand, model] : recorded)
        EXPECT_EQ(modelNameOf(brand), model) << brand;
}

// One case for each rule, and for where a rule stops.
TEST(ProcessorName, EachRuleOfTheNormaliser)
{
    // An empty expectation means that the normaliser returns a length of 0; the text "x86-64
    // compatible" is put in its place only by buildProcessorNames. Several rows show where a rule
    // ends: a stray ')' stays while an unclosed '(' takes the rest with it, "CPU" goes but "CPUs"
    // and "cpu" stay, and "Q 12345" is joined to "12345Q" while "R 123456", one digit longer, is
    // left as it is. The alphabet row has 48 letters and fills the buffer.
    const std::pair<std::string_view, const char*> cases[] = {
        // Brackets, separators and the compaction.
        {"Name\tWith\tTabs", "Name With Tabs"},
        {"Stray) bracket (never closed", "Stray) bracket"},
        {"A12 (x@y) B34", "A12 B34"}, // an '@' inside brackets is not an at sign
        {"AMD- K6", "AMD-K6"},        // "AMD-" alone is no prefix; its '-' joins
        {"FX -8150 a - b", "FX-8150 a-b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv"},
        {"                                                ", ""},
        {"Processor", ""},
        // Trailing "tm" after a digit or a capital, and the "AMD-" prefix, each once.
        {"Xtm Ytm 9tm xtm tm", "X Y 9 xtm tm"},
        {"AMD-AMD-K6", "AMD-K6"},
        // Keywords match whole words of their own length, case and all.
        {"cpu CPUs Cpu IDT WinChip 2", "cpu CPUs Cpu WinChip 2"},
        {"Transmeta Crusoe(tm) TM5800", "Crusoe TM5800"},
        {"Cyrix MMX Enhanced 6x86", "6x86"},
        {"Intel model unknown 123", "123"},
        {"model 5 unknown", "model 5 unknown"}, // word markers reach the next word only
        {"Dual CPU Core", "Dual Core"},
        {"QuadCore Mobile X5", "X5"},
        {"Triple-Core Mobile", ""},
        {"Six-Core CPU Mobile", "Mobile"},
        {"K6 w/ foo bar extensions baz", "K6 baz"}, // lasting markers span any number of words
        {"APU Graphics Graphics", "Graphics"},      // and are used up once
        // Number rules.
        {"000 00 X 0 1000", "X 1000"},
        {"Q 12345 R 123456 S 1 T 12a", "12345Q R 123456 S 1 T 12a"},
        {"M 430 @ 2.27GHz", "430M"},
        // The at sign: the words after the last '@' go once a word with two digits was seen.
        {"Foo @ bar 12 baz", "Foo bar 12"},
        {"A1 @ B22 @ C33", "A1 B22"},
        {"CPU @ 3.0GHz", ""},
        {"Core i7-2600K CPU 3.40GHz", "Core i7-2600K 3.40GHz"},
    };
    for (const auto& [brand, model] : cases)
        EXPECT_EQ(modelNameOf(brand), model) << brand;
}

// 48 bytes placed against an inaccessible page, so that a read or write just past either end
// faults; the bytes on the accessible side carry a pattern that must survive.
class GuardedBrand {
public:
    // Maps two pages and makes one of them inaccessible. With pages of 4096 bytes and the guard
    // behind, the brand takes bytes 4048 to 4095, and the 64 bytes before it are watched. With the
    // guard in front, it takes bytes 4096 to 4143, and the 64 bytes after it are watched.
    explicit GuardedBrand(bool guardAfter)
    {
        page = zevra::test::pageSize();
        base = reinterpret_cast<char*>(zevra::test::mapPages(2));
        char* accessible = guardAfter ? base : base + page;
        zevra::test::protectPages(reinterpret_cast<unsigned char*>(guardAfter ? base + page : base), 1, false);
        // Only the accessible page can be filled; writing the pattern to the guard page would
        // itself fault.
        std::memset(accessible, pattern, page);
        brand = guardAfter ? accessible + page - brandStringLength : accessible;
        surroundings = guardAfter ? brand - padding : brand + brandStringLength;
    }
    // Unmaps from base, as brand points into the middle of the mapping. The pair of pages goes as
    // a whole, the protected one included.
    ~GuardedBrand() { zevra::test::unmapPages(reinterpret_cast<unsigned char*>(base), 2); }

    // Gives the 48 bytes back as an array reference, so that the length stays part of the type for
    // functions such as randomBrand.
    char (&buffer())[brandStringLength] { return *reinterpret_cast<char(*)[brandStringLength]>(brand); }

    // Covers the side where no guard page lies: a stray write there does not fault and shows only
    // as a changed pattern byte.
    bool surroundingsIntact() const
    {
        for (std::size_t i = 0; i < padding; ++i)
            if (surroundings[i] != pattern)
                return false;
        return true;
    }

private:
    // Cast to char so that the comparison above is between equal types; where char is signed, the
    // plain number 0xC3 would never equal a stored byte.
    static constexpr char pattern = char(0xC3);
    static constexpr std::size_t padding = 64;
    std::size_t page;
    char* base;
    char* brand;
    char* surroundings;
};

// Prints the input of a failing round in full, since random bytes are often unprintable.
std::string hex(const char* bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (std::size_t i = 0; i < brandStringLength; ++i) {
        // Without the unsigned type a byte such as 0xC3 could be negative and index before the
        // digits. As 195 it gives 12 and 3, hence "c3".
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Random buffers of every byte value, and buffers made of the pieces the rules look for.
std::vector<std::string> brandPieces()
{
    // Repeated entries are drawn more often: at signs, brackets and spaces come up more than a
    // single keyword does. The zero byte needs the count constructor, because a string made from
    // the literal "\0" would be empty.
    return {"@", "@", "@", "(", "(", ")", ")", " ", " ", " ", "\t", std::string(1, '\0'), "-", "tm", "AMD-",
            "w/", "CPU", "AMD", "MMX", "APU", "Dual", "Core", "Intel", "model", "Mobile", "unknown", "QuadCore",
            "Graphics", "Enhanced", "Processor", "Dual-Core", "Eight-Core", "extensions", "Triple-Core", "M", "X",
            "0", "00", "430", "12345", "2.40GHz", "9", "Ktm", "i7-2600K"};
}

// The pieces are joined without separators, so keywords also turn up glued to other text, where
// the whole-word rules must not match them.
void randomBrand(std::mt19937& random, const std::vector<std::string>& pieces, char (&out)[brandStringLength])
{
    // About one buffer in four is pure noise; the others are built from pieces, with about one raw
    // byte in eight draws.
    if (random() % 4 == 0) {
        for (char& c : out)
            c = char(random() & 0xFF);
        return;
    }
    std::string brand;
    while (brand.size() < brandStringLength) {
        if (random() % 8 == 0)
            brand += char(random() & 0xFF);
        else
            brand += pieces[random() % pieces.size()];
    }
    // The last piece may overshoot and is cut: with 45 characters present, "Dual-Core" brings the
    // string to 54, and only its "Dua" is used. Keywords broken off at the end of the buffer are
    // tested this way.
    std::memcpy(out, brand.data(), brandStringLength);
}

// Normalises each random brand in both placements. The guard pages and patterns catch access
// outside the buffer, the comparison of the two catches results that depend on surrounding memory,
// and the remaining checks hold for the text of any name.
TEST(ProcessorName, NormaliserStaysInItsBufferAndAlwaysGivesCleanText)
{
    // The argument says whether the guard follows the brand: false puts the brand just after the
    // inaccessible page, true just before it.
    GuardedBrand afterGuard(false), beforeGuard(true);
    ASSERT_NE(&afterGuard.buffer()[0], nullptr);
    const std::vector<std::string> pieces = brandPieces();
    // The fixed seed gives the same brands on every run, so a failure can be repeated.
    std::mt19937 random(20240604);
    for (int round = 0; round < 100000; ++round) {
        // The original is kept apart because the normaliser overwrites its buffer, and the
        // messages have to show what went in.
        char input[brandStringLength];
        randomBrand(random, pieces, input);
        std::memcpy(afterGuard.buffer(), input, brandStringLength);
        std::memcpy(beforeGuard.buffer(), input, brandStringLength);
        const std::size_t n = zevra::normaliseBrandString(afterGuard.buffer());
        ASSERT_EQ(zevra::normaliseBrandString(beforeGuard.buffer()), n) << hex(input);
        // Compares all 48 bytes, not just the n of the name, so the cleared part has to agree as
        // well.
        ASSERT_EQ(std::memcmp(afterGuard.buffer(), beforeGuard.buffer(), brandStringLength), 0) << hex(input);
        ASSERT_TRUE(afterGuard.surroundingsIntact() && beforeGuard.surroundingsIntact()) << hex(input);

        // Checked first, because the view below spans n bytes and would reach beyond the buffer if
        // n were larger.
        ASSERT_LE(n, brandStringLength);
        const std::string_view text(afterGuard.buffer(), n);
        // An empty name is allowed, and it has no first or last character to look at.
        if (n != 0) {
            ASSERT_NE(text.front(), ' ') << hex(input);
            ASSERT_NE(text.back(), ' ') << hex(input);
        }
        ASSERT_EQ(text.find("  "), std::string_view::npos) << hex(input);
        // Brackets, at signs, tabs and zeros never survive into a name.
        ASSERT_EQ(text.find_first_of("(@\t"sv), std::string_view::npos) << hex(input);
        ASSERT_EQ(text.find('\0'), std::string_view::npos) << hex(input);
        // The bytes behind the name must be cleared, so nothing of the raw brand is left after a
        // shorter name.
        for (std::size_t i = n; i < brandStringLength; ++i)
            ASSERT_EQ(afterGuard.buffer()[i], '\0') << hex(input);
    }
}

// The brand needs all three leaves up to 0x80000004. With a maximum of 0x80000003 the first two
// are within range, yet none may be read, or half a brand could become the name.
TEST(ProcessorName, WithoutBrandLeavesTheModelIsX86_64Compatible)
{
    RecordedProcessor processor;
    processor.setBrandString("Intel(R) Core(TM) i7-2600K CPU @ 3.40GHz", 0x80000003);
    zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
    zevra::buildProcessorNames(processor.reader(), 0x80000003, zevCpuVendorIntel, info);
    EXPECT_EQ(textOf(info.modelName), "x86-64 compatible");
    EXPECT_EQ(textOf(info.fullName), "Intel x86-64 compatible");
    for (uint32_t leaf : {0x80000002u, 0x80000003u, 0x80000004u})
        EXPECT_FALSE(processor.wasAsked(leaf)) << std::hex << leaf;
}

// Without a vendor there is no prefix to add, so the full name is the same span as the model name,
// pointing into brandBuffer, and not a second copy of the text. The maximum 0x80000004 is the
// lowest that covers the whole brand.
TEST(ProcessorName, UnknownVendorGivesTheModelNameAsFullName)
{
    RecordedProcessor processor;
    processor.setBrandString("AMD Phenom(tm) II X4 965 Processor");
    zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
    zevra::buildProcessorNames(processor.reader(), 0x80000004, zevCpuVendorUnknown, info);
    EXPECT_EQ(textOf(info.modelName), "Phenom II X4 965");
    EXPECT_EQ(info.modelName.text, info.brandBuffer);
    EXPECT_EQ(info.fullName.text, info.modelName.text);
    EXPECT_EQ(info.fullName.length, info.modelName.length);
}

// The longest vendor text and a brand string of one 48-character word fill 82 of the 128 bytes.
TEST(ProcessorName, LongestVendorAndLongestModelFitTheFullName)
{
    // The vendor text has 33 characters; with one space and these 48 letters that makes 82.
    const char word[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv";
    RecordedProcessor processor;
    processor.setBrandString(word);
    zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
    // Filling the buffer first makes untouched bytes recognisable. The last check finds all 46
    // behind the name still '#', so not even a terminating zero is written and readers must rely
    // on the length.
    std::memset(info.fullNameBuffer, '#', sizeof info.fullNameBuffer);
    zevra::buildProcessorNames(processor.reader(), 0x80000004, zevCpuVendorInstituteofComputingTechnology, info);
    EXPECT_EQ(textOf(info.modelName), word);
    EXPECT_EQ(textOf(info.fullName), "Institute of Computing Technology "s + word);
    EXPECT_EQ(info.fullName.length, 82u);
    EXPECT_EQ(std::string(info.fullNameBuffer + 82, 46), std::string(46, '#'));
}

// The first build leaves the shortened "Core i5 430M" in the info. The second must start from the
// CPUID leaves again and not normalise its own result.
TEST(ProcessorName, RebuildingReadsTheRawBrandStringAgain)
{
    RecordedProcessor processor;
    processor.setBrandString("Intel(R) Core(TM) i5 CPU       M 430  @ 2.27GHz");
    zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
    zevra::buildProcessorNames(processor.reader(), 0x80000008, zevCpuVendorIntel, info);
    const zevra::ProcessorInfo first = info;
    zevra::buildProcessorNames(processor.reader(), 0x80000008, zevCpuVendorIntel, info);
    // The whole structure is compared, the pointers of the spans included, so the second build
    // must also place the names where the first did.
    EXPECT_EQ(std::memcmp(&first, &info, sizeof info), 0);
    EXPECT_EQ(textOf(info.fullName), "Intel Core i5 430M");
}

// Identification reads the vendor and the extended range itself before it builds the names.
TEST(ProcessorName, IdentificationBuildsTheNamesFromTheVendorAndTheExtendedRange)
{
    // Here the vendor and the highest extended leaf are not passed in; identification has to find
    // them in leaves 0 and 0x80000000.
    RecordedProcessor amd;
    amd.setVendorString("AuthenticAMD");
    amd.setBrandString("AMD FX(tm)-8150 Eight-Core Processor");
    zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
    zevra::identifyProcessor(amd.reader(), info);
    EXPECT_EQ(textOf(info.modelName), "FX-8150");
    EXPECT_EQ(textOf(info.fullName), "AMD FX-8150");

    // A maximum extended leaf below 0x80000000 means no extended leaves, whatever they answer.
    RecordedProcessor old;
    old.setVendorString("GenuineIntel");
    // The three brand leaves are recorded as usual, but leaf 0x80000000 answers 4. The name must
    // therefore come from the fallback, while the vendor from leaf 0 still gives the prefix.
    old.setBrandString("Intel(R) Pentium(R) 4 CPU 3.00GHz", 0x00000004);
    info = zevra::unidentifiedProcessor();
    zevra::identifyProcessor(old.reader(), info);
    EXPECT_EQ(textOf(info.modelName), "x86-64 compatible");
    EXPECT_EQ(textOf(info.fullName), "Intel x86-64 compatible");
    EXPECT_FALSE(old.wasAsked(0x80000002));

    RecordedProcessor unknown;
    // Differs from "GenuineIntel" in the last letter only, so a comparison that skipped the end of
    // the vendor string would take it for Intel. The brand mentions Intel too, but that must not
    // put the vendor into the full name.
    unknown.setVendorString("GenuineIntez");
    unknown.setBrandString("Intel(R) Pentium(R) 4 CPU 3.00GHz");
    info = zevra::unidentifiedProcessor();
    zevra::identifyProcessor(unknown.reader(), info);
    EXPECT_EQ(textOf(info.fullName), "Pentium 4 3.00GHz");
}

} // namespace
