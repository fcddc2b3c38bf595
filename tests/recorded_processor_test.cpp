// SPDX-License-Identifier: BSD-3-Clause
// Reading `cpuid -r -1` dumps: what the recorded processor answers, and the errors for files
// that are not such dumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "tests/support/recorded.h"
#include "tests/support/system.h"

namespace {
using zevra::RecordedProcessor;
using zevra::RecordedSettings;
using zevra::RecordError;

// Leaf 4 is listed with subleaf 1 alone, so its neighbours 0 and 2 can be asked for and found
// missing. The blank line before leaf 0xD must not end the reading: the XCR0 of 0x7 expected
// further down comes from that last line's EAX.
const char dump[] = "CPU:\n"
                    "   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n"
                    "   0x00000001 0x00: eax=0x000306c3 ebx=0x00100800 ecx=0x7ffafbff edx=0xbfebfbff\n"
                    "   0x00000004 0x01: eax=0x1c004122 ebx=0x01c0003f ecx=0x0000003f edx=0x00000000\n"
                    "\n"
                    "   0x0000000d 0x00: eax=0x00000007 ebx=0x00000340 ecx=0x00000340 edx=0x00000000\n";

TEST(RecordedProcessor, AnswersTheListedLeavesAndZeroForTheOthers)
{
    const RecordedProcessor p = RecordedProcessor::fromText(dump, "dump");
    const zevra::ProcessorReader reader = p.reader();
    const zevra::CpuidRegisters leaf1 = reader.cpuid(1);
    EXPECT_EQ(leaf1.eax, 0x000306c3u);
    EXPECT_EQ(leaf1.ebx, 0x00100800u);
    EXPECT_EQ(leaf1.ecx, 0x7ffafbffu);
    EXPECT_EQ(leaf1.edx, 0xbfebfbffu);
    EXPECT_EQ(reader.cpuid(4, 1).eax, 0x1c004122u);
    // Subleaves are told apart; a leaf or subleaf not listed answers zero.
    for (const auto& [leaf, subleaf] : {std::pair{4u, 0u}, {4u, 2u}, {1u, 1u}, {2u, 0u}, {0x80000000u, 0u}}) {
        const zevra::CpuidRegisters r = reader.cpuid(leaf, subleaf);
        // The OR of the four registers is zero only if every one of them is.
        EXPECT_EQ(r.eax | r.ebx | r.ecx | r.edx, 0u) << std::hex << leaf << " " << subleaf;
    }
    // Asked again, the same answer.
    EXPECT_EQ(reader.cpuid(1).eax, leaf1.eax);
    // No settings were passed to fromText, and the dump's own lines do not supply a count, so it
    // stays 0.
    EXPECT_EQ(reader.logicalProcessorCount(), 0u);
}

TEST(RecordedProcessor, Xcr0AndProcessorCountGivenBesideTheDump)
{
    // Not given: with OSXSAVE (leaf 1 ECX bit 27, set here), the supported states of leaf 0xD.
    EXPECT_EQ(RecordedProcessor::fromText(dump, "dump").xcr0(), 0x7u);
    // A given value wins over the one derived from the dump, which would be 0x7.
    EXPECT_EQ(RecordedProcessor::fromText(dump, "dump", RecordedSettings{0x3, 6}).xcr0(), 0x3u);
    // A given 0 is not the same as nothing given: the optional holds a value, so the dump's 0x7
    // must not take its place.
    EXPECT_EQ(RecordedProcessor::fromText(dump, "dump", RecordedSettings{0x0, 6}).xcr0(), 0x0u);
    EXPECT_EQ(RecordedProcessor::fromText(dump, "dump", RecordedSettings{std::nullopt, 6}).logicalProcessorCount(), 6u);
    // Without OSXSAVE: 0.
    std::string noOsxsave = dump;
    // Clears bit 27 alone: 0x7ffafbff - 0x08000000 = 0x77fafbff. Both texts are 14 characters
    // long, so the line keeps its form and only the OSXSAVE answer changes.
    noOsxsave.replace(noOsxsave.find("ecx=0x7ffafbff"), 14, "ecx=0x77fafbff");
    EXPECT_EQ(RecordedProcessor::fromText(noOsxsave, "dump").xcr0(), 0u);
    EXPECT_EQ(RecordedProcessor::fromText(noOsxsave, "dump").reader().xgetbv(0), 0u);
    // The reader must report through xgetbv(0) the same value that xcr0() derives, with OSXSAVE as
    // without it.
    EXPECT_EQ(RecordedProcessor::fromText(dump, "dump").reader().xgetbv(0), 0x7u);
}

TEST(RecordedProcessor, OtherLinesAreIgnoredAndUppercaseHexIsRead)
{
    // A hexadecimal number in the middle of a line does not make it a register line. The two real
    // ones vary what is allowed: CRLF endings, a tab as indentation, numbers without leading
    // zeros, digits of either case and trailing spaces.
    const RecordedProcessor p = RecordedProcessor::fromText(
        "CPU 0:\n# a comment\nsome text 0x1 mentioned\r\n  0x00000000 0x00: eax=0x00000001 ebx=0x756E6547 ecx=0x6C65746E "
        "edx=0x49656E69\r\n\t0x1 0x0: eax=0xA ebx=0xb ecx=0xC edx=0xd   \n",
        "dump");
    EXPECT_EQ(p.cpuid(0, 0).ebx, 0x756e6547u);
    EXPECT_EQ(p.cpuid(1, 0).eax, 0xAu);
    EXPECT_EQ(p.cpuid(1, 0).edx, 0xDu);
    // The vendor is spelled by the bytes of leaf 0's EBX, EDX and ECX, so it is recognised only if
    // all three uppercase values were read correctly.
    EXPECT_EQ(zevra::test::identify(p).vendor, zevCpuVendorIntel);
}

// Turns the exception into its message so that cases can be compared as strings. "no error" begins
// like none of the expected messages, so text that is wrongly accepted shows up as a mismatch. An
// exception of another type is not caught and fails the test.
std::string errorOf(const std::string& text)
{
    try {
        RecordedProcessor::fromText(text, "bad.txt");
    } catch (const RecordError& error) {
        return error.what();
    }
    return "no error";
}

TEST(RecordedProcessor, MalformedLinesAndFilesAreClearErrorsNamingTheLine)
{
    const std::string leaf0 = "   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n";
    // An array rather than a pointer, because sizeof counts past the embedded NUL. A std::string
    // built without the length would end at that NUL and lose the rest of the line.
    const char nulLine[] = "   0x00000001 0x00: eax=0x0\0 ebx=0x0 ecx=0x0 edx=0x0\n";
    const struct {
        std::string text;
        std::string expected; // the start of the message
    } cases[] = {
        {"CPU:\n" + leaf0 + "   0x00000001 0x00: eax=0x000306c3 ebx=0x00100800 ecx=0x7ffafbff\n", "bad.txt:3: malformed"},
        {leaf0 + "   0x00000001 0x00: eax=0x000306c3 ebx=0x00100800 ecx=0x7ffafbff edx=0xbfebfbff extra\n", "bad.txt:2: malformed"},
        {leaf0 + "   0x00000001 0x00: eax=0x000306c3 ebx=0x00100800 edx=0x7ffafbff ecx=0xbfebfbff\n", "bad.txt:2: malformed"},
        {leaf0 + "   0x00000001 0x00: eax=0x1000306c3 ebx=0x00100800 ecx=0x7ffafbff edx=0xbfebfbff\n", "bad.txt:2: malformed"},
        {leaf0 + "   0x00000001 0x00 eax=0x000306c3 ebx=0x00100800 ecx=0x7ffafbff edx=0xbfebfbff\n", "bad.txt:2: malformed"},
        {leaf0 + "   0x00000001 0x00: eax=0x000306g3 ebx=0x00100800 ecx=0x7ffafbff edx=0xbfebfbff\n", "bad.txt:2: malformed"},
        {leaf0 + "   0x00000001 0x00: eax= ebx=0x00100800 ecx=0x7ffafbff edx=0xbfebfbff\n", "bad.txt:2: malformed"},
        {leaf0 + "   0xzz\n", "bad.txt:2: malformed"},
        // Two processors in one file (cpuid -r without -1): which one would it be?
        {"CPU 0:\n" + leaf0 + "CPU 1:\n" + leaf0, "bad.txt:4: leaf 0x00000000 subleaf 0x00000000 already given on line 2"},
        {"", "bad.txt: no register lines"},
        {"CPU:\nnothing here\n", "bad.txt: no register lines"},
        {"   0x00000001 0x00: eax=0x000306c3 ebx=0x00100800 ecx=0x7ffafbff edx=0xbfebfbff\n", "bad.txt: leaf 0x00000000 is missing"},
        {leaf0 + std::string(nulLine, sizeof nulLine - 1), "bad.txt:2: not a text file"},
    };
    // Only the start is compared, so the wording after it is free to change here; the whole
    // messages are checked in the test on hostile text.
    for (const auto& c : cases)
        EXPECT_EQ(errorOf(c.text).substr(0, c.expected.size()), c.expected) << c.text;
}

std::string fileErrorOf(const std::string& path)
{
    try {
        RecordedProcessor::fromFile(path);
    } catch (const RecordError& error) {
        return error.what();
    }
    return "no error";
}

TEST(RecordedProcessor, AFileThatCannotBeReadIsAnError)
{
    EXPECT_EQ(fileErrorOf("/nonexistent/dump.txt"), "/nonexistent/dump.txt: cannot be read (No such file or directory)");
    // A directory: the system's reason, which on Linux is that a directory is no file to read.
    EXPECT_EQ(fileErrorOf(ZEVRA_CPUID_DUMPS),
              std::string(ZEVRA_CPUID_DUMPS) + ": cannot be read (" + std::strerror(zevra::test::directoryReadError()) + ")");
}

// Whether every byte is printable ASCII: nothing a terminal would act on.
bool printableOnly(const std::string& text)
{
    // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
    // it is unsigned, they fail the second. A newline is refused too, so a message has to be a
    // single line.
    for (const char c : text)
        if (c < 0x20 || c >= 0x7F)
            return false;
    return true;
}

// A file is read as it comes and refused at its first byte that no dump holds: a NUL, a line too
// long, more bytes than any dump. What is refused is quoted short and escaped.
TEST(RecordedProcessor, HostileTextIsRefusedWhereItStartsWithAShortPrintableMessage)
{
    const std::string leaf0 = "   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n";
    // The limit does not count the newline: this line is accepted with "\n" after it and refused
    // with one more '#'.
    const std::string longestLine(zevra::maximumLineBytes, '#');
    const char nulLine[] = "   0x1 0x0: eax=0x1\0 ebx=0x0 ecx=0x0 edx=0x0\n";
    // A real dump padded with comment lines to exactly the largest size read.
    std::string largest = "CPU:\n" + leaf0;
    // Each added line is 100 bytes: '#', 98 dashes and a newline. The last line takes what is
    // left, its newline included, so at least one byte must remain. With a limit of 4 MiB, 4194304
    // bytes, the text starts at 85 bytes and 19 remain: 18 dashes and the newline.
    while (largest.size() + 100 <= zevra::maximumDumpBytes)
        largest += "#" + std::string(98, '-') + "\n";
    largest += std::string(zevra::maximumDumpBytes - largest.size() - 1, '-') + "\n";
    // The size must be exact, or the case below that adds a single byte would not be the first
    // size refused.
    ASSERT_EQ(largest.size(), zevra::maximumDumpBytes);
    EXPECT_NO_THROW(RecordedProcessor::fromText(largest, "largest.txt"));
    EXPECT_NO_THROW(RecordedProcessor::fromText(leaf0 + longestLine + "\n", "long.txt"));

    const struct {
        std::string text;
        std::string expected; // the whole message
    } cases[] = {
        {std::string(4, '\0'), "bad.txt:1: not a text file: a NUL byte: \"\\x00\""},
        {"CPU:\n" + leaf0 + std::string(nulLine, sizeof nulLine - 1) + leaf0,
         "bad.txt:3: not a text file: a NUL byte: \"0x1 0x0: eax=0x1\\x00\""},
        {leaf0 + longestLine + "#\n",
         "bad.txt:2: a line of more than 1024 bytes, longer than any line of a cpuid -r -1 dump: \"" + std::string(96, '#') + "...\""},
        {largest + "\n", "bad.txt:" + std::to_string(std::count(largest.begin(), largest.end(), '\n') + 1) +
                             ": more than 4 MiB, larger than any cpuid -r -1 dump; stopped reading"},
        // Control bytes and bytes outside ASCII are escaped, a backslash doubled.
        {leaf0 + "   0x00000001 0x00: eax=\x1b[2J\a\xe9\\\r\n",
         "bad.txt:2: malformed register line (expected \"0xLEAF 0xSUBLEAF: eax=0x... ebx=0x... ecx=0x... edx=0x...\"): "
         "\"0x00000001 0x00: eax=\\x1b[2J\\x07\\xe9\\\\\""},
    };
    for (const auto& c : cases) {
        const std::string message = errorOf(c.text);
        EXPECT_EQ(message, c.expected);
        EXPECT_TRUE(printableOnly(message)) << message;
    }
}

TEST(RecordedProcessor, PrintableEscapesAndCutsByWhatItShows)
{
    EXPECT_EQ(zevra::printable("plain text"), "plain text");
    // The length is given because the text holds a NUL; the 8 is the number of bytes after the
    // escapes are resolved.
    EXPECT_EQ(zevra::printable(std::string("a\0b\n\x1b\x7f\xff\\", 8)), "a\\x00b\\x0a\\x1b\\x7f\\xff\\\\");
    // The limit counts the characters shown, and text that just fits gets no dots.
    EXPECT_EQ(zevra::printable("abcdef", 6), "abcdef");
    EXPECT_EQ(zevra::printable("abcdefg", 6), "abcdef...");
    // An escape is never cut in two.
    EXPECT_EQ(zevra::printable("abc\x01", 6), "abc...");
    // The default limit is 96 characters: 24 escapes of four characters fill it, and the three
    // dots come on top.
    EXPECT_EQ(zevra::printable(std::string(100000, '\x01')).size(), 96u + 3);
}

TEST(RecordedProcessor, EveryDumpInTheTestDataReads)
{
    // A failed EXPECT_NO_THROW does not end the loop, so one run names all the listed dumps that
    // cannot be read.
    for (const char* name : {"amd-bulldozer-fx-8150.txt", "amd-k10-phenom-ii-x4-940.txt", "amd-k8-athlon-64-x2-4000.txt",
                             "amd-piledriver-fx-8350.txt", "amd-zen4-epyc-kvm-build-machine.txt", "hygon-dhyana-c86-7185.txt",
                             "intel-bonnell-atom-d525.txt", "intel-haswell-core-i7-4770.txt", "intel-nehalem-core-i7-920.txt",
                             "intel-prescott-pentium-4-640.txt", "intel-saltwell-atom-d2500.txt",
                             "intel-sandy-bridge-core-i7-2600k.txt", "intel-willamette-pentium-4-1700.txt",
                             "via-isaiah-nano-l3050.txt", "zhaoxin-lujiazui-kx-6000g.txt"})
        EXPECT_NO_THROW(RecordedProcessor::fromFile(zevra::test::cpuidDumpPath(name))) << name;
}

} // namespace
