// SPDX-License-Identifier: BSD-3-Clause
// zevra-info as its users run it: on this machine, on a recorded processor, and with bad options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/recorded.h"
#include "tests/support/command.h"
#include "tests/support/json.h"

namespace {

using ToolRun = zevra::test::CommandRun;
using zevra::test::Json;

// Standard output and standard error of zevra-info, and its exit status.
ToolRun zevraInfo(const std::string& arguments)
{
    // The redirection folds standard error into the captured text, so error and usage messages are
    // searched the same way as the description. The arguments are pasted in unquoted, so a path
    // passed here must not hold spaces or other characters special to the shell.
    return zevra::test::runCommand(std::string(ZEVRA_INFO_PATH) + " " + arguments + " 2>&1");
}

Json zevraInfoJson(const std::string& arguments);

bool contains(const std::string& text, const std::string& part)
{
    // An empty part is found in any text, so a check is only as strong as the string it is given.
    return text.find(part) != std::string::npos;
}

// A dump whose brand string (leaves 0x80000002-4) holds the given 48 bytes.
zevra::test::Dump dumpWithBrand(const char (&brand)[49])
{
    uint32_t words[12] = {};
    for (int i = 0; i < 48; ++i)
        words[i / 4] |= uint32_t(uint8_t(brand[i])) << (8 * (i % 4));
    zevra::test::Dump dump(1, "GenuineIntel");
    dump.leaf(1, 0x000306A9, 0, 0, 0).leaf(0x80000000, 0x80000004, 0, 0, 0);
    for (uint32_t leaf = 0; leaf < 3; ++leaf)
        dump.leaf(0x80000002 + leaf, words[4 * leaf], words[4 * leaf + 1], words[4 * leaf + 2], words[4 * leaf + 3]);
    return dump;
}

// The dump as a file of the test's temporary folder.
std::string written(const zevra::test::Dump& dump, const std::string& name)
{
    const std::string path = testing::TempDir() + name;
    FILE* file = std::fopen(path.c_str(), "w");
    EXPECT_NE(file, nullptr);
    std::fputs(dump.text().c_str(), file);
    std::fclose(file);
    return path;
}

TEST(ZevraInfo, DescribesARecordedProcessorAndWhatEachExportWouldRun)
{
    const ToolRun run = zevraInfo("--cpuid " + zevra::test::cpuidDumpPath("amd-piledriver-fx-8350.txt") + " --xcr0 0x3 --cpus 8");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "XCR0 0x3, 8 logical processors")) << run.output;
    EXPECT_TRUE(contains(run.output, "Vendor               AMD (2)\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "Microarchitecture    Piledriver (0x01020009)\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "Model name           FX-8350\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "Full name            AMD FX-8350\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "family 21 (0x15), model 2 (0x2)")) << run.output;
    // Features listed by bit, short name (Linux's where it has one) and text; the AVX register
    // state absent under XCR0 = 0x3.
    EXPECT_TRUE(contains(run.output, "     9  pni              SSE 3 instruction set\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "    14  avx              AVX instruction set\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "    16  xop              XOP instruction set\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "    19  fma4             FMA4 instruction set\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "    18  abm              LZCNT instruction\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "System features      0x0000000b0000001f\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "    33  sse_state        SSE registers\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "    35  misalignsse      Misaligned memory operands in SSE instructions\n")) << run.output;
    EXPECT_FALSE(contains(run.output, "AVX registers")) << run.output;
    EXPECT_TRUE(contains(run.output, "Preference chain     Piledriver, Steamroller, Bulldozer, Ivy Bridge, Sandy Bridge, "
                                     "Nehalem, any processor\n"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "level 1 data         16 KiB (16384 bytes), 64-byte lines, 4-way")) << run.output;
    EXPECT_TRUE(contains(run.output, "level 2              2 MiB (2097152 bytes), 64-byte lines, 16-way")) << run.output;
    EXPECT_TRUE(contains(run.output, "Logical processors   8\n")) << run.output;
    // Every export is listed with the kind of the row it would run.
    for (const zevra::ChosenRow& row : zevra::test::selectionOn(zevra::test::identifyDump("amd-piledriver-fx-8350.txt", {0x3, 8})))
        EXPECT_TRUE(contains(run.output, "  " + std::string(row.exportName) + " ")) << row.exportName;
}

// Processors whose generation has no chain run the portable code. A Skylake: the element-wise
// exports in AVX2 lanes, the reductions in the generic rows, and everything in the generic rows
// where the system does not save the AVX registers. A Zen 5, which has AVX-512: the element-wise
// and Math exports in AVX-512 lanes (but the two Negate without such a row, in AVX2 lanes), the
// reductions in the generic rows; everything in AVX2 lanes where the system saves the AVX
// registers but not the AVX-512 ones.
TEST(ZevraInfo, NamesThePortableAvx2AndAvx512Rows)
{
    const auto line = [](const char* exportName, const char* kind) {
        char text[96];
        std::snprintf(text, sizeof text, "  %-45s%s\n", exportName, kind);
        return std::string(text);
    };
    const struct {
        const char* dump;
        std::vector<std::string> lines;
        const char* narrower; // an XCR0 without the registers of the widest rows
        std::vector<std::string> narrowerLines;
        const char* narrowerLacks;
    } cases[] = {
        {"intel-skylake-core-i7-6700k.txt",
         {line("zevCore_Add_V8uV8u_V8u", "portable AVX2"), line("zevCore_Negate_V64f_V64f", "portable AVX2"),
          line("zevCore_DotProduct_V64fV64f_S64f", "portable")},
         "0x3",
         {line("zevCore_Add_V8uV8u_V8u", "portable")},
         "portable AVX2"},
        {"amd-zen5-ryzen-9-9950x.txt",
         {line("zevCore_Add_V8uV8u_V8u", "portable AVX-512"), line("zevCore_Negate_V64f_V64f", "portable AVX-512"),
          line("zevCore_MultiplyAdd_V32fS32fIV32f_IV32f", "portable AVX-512"), line("zevMath_Exp_V64f_V64f", "portable AVX-512"),
          line("zevCore_Negate_V8s_V8s", "portable AVX2"), line("zevCore_DotProduct_V64fV64f_S64f", "portable")},
         "0x7",
         {line("zevCore_Add_V8uV8u_V8u", "portable AVX2")},
         "portable AVX-512"},
    };
    for (const auto& c : cases) {
        const std::string dump = zevra::test::cpuidDumpPath(c.dump);
        const ToolRun saved = zevraInfo("--cpuid " + dump);
        ASSERT_EQ(saved.status, 0) << saved.output;
        for (const std::string& expected : c.lines)
            EXPECT_TRUE(contains(saved.output, expected)) << c.dump << ": " << expected << saved.output;
        const ToolRun narrower = zevraInfo("--cpuid " + dump + " --xcr0 " + c.narrower);
        ASSERT_EQ(narrower.status, 0) << narrower.output;
        for (const std::string& expected : c.narrowerLines)
            EXPECT_TRUE(contains(narrower.output, expected)) << c.dump << ": " << expected << narrower.output;
        EXPECT_FALSE(contains(narrower.output, c.narrowerLacks)) << c.dump << narrower.output;
    }
}

TEST(ZevraInfo, DescribesTheRunningProcessor)
{
    const ToolRun run = zevraInfo("");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "the running processor")) << run.output;
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    char line[64];
    std::snprintf(line, sizeof line, " (0x%08x)", unsigned(zevra::processorInfo.microarchitecture));
    EXPECT_TRUE(contains(run.output, "\n  Microarchitecture    ") && contains(run.output, line)) << run.output;
    const zevra::TextSpan model = zevra::processorInfo.fullName;
    EXPECT_TRUE(contains(run.output, "Full name            " + std::string(model.text, model.length) + "\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "zevMath_Tan_V64f_V64f")) << run.output;
}

// Microarchitecture code 0 is every processor that no rule names: the line says what that means
// for it, with the vendor, family and model that fell through the rules.
TEST(ZevraInfo, AProcessorOfNoTunedGenerationIsSaidToBeOne)
{
    const struct {
        const char* dump;
        const char* line;
    } cases[] = {
        {"amd-zen4-epyc-kvm-build-machine.txt",
         "Microarchitecture    Unknown (0x00000000): AMD family 25 (0x19), model 17 (0x11) belongs to no generation "
         "with tuned kernels\n"},
        {"intel-skylake-core-i7-6700k.txt",
         "Microarchitecture    Unknown (0x00000000): Intel family 6 (0x6), model 94 (0x5E) belongs to no generation "
         "with tuned kernels\n"},
        // No vendor that identification knows: no vendor named.
        {"hygon-dhyana-c86-7185.txt",
         "Microarchitecture    Unknown (0x00000000): family 24 (0x18), model 0 (0x0) belongs to no generation with "
         "tuned kernels\n"},
        {"intel-nehalem-core-i7-920.txt", "Microarchitecture    Nehalem (0x0101000a)\n"},
    };
    for (const auto& c : cases) {
        const ToolRun run = zevraInfo("--cpuid " + zevra::test::cpuidDumpPath(c.dump));
        ASSERT_EQ(run.status, 0) << c.dump << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, std::string("\n  ") + c.line)) << c.dump << "\n" << run.output;
    }
}

// Cache sizes as lscpu gives them, with the bytes beside them: a hand-made K10 whose level-2 and
// level-3 caches hold 1.5 MiB each (leaf 0x80000006: 1536 KiB, and 3 units of 512 KiB).
TEST(ZevraInfo, CacheSizesInKiBAndMiB)
{
    zevra::test::Dump dump(1, "AuthenticAMD");
    dump.leaf(1, 0x00100F42, 0x00040800, 0, 0x178BFBFF)
        .leaf(0x80000000, 0x80000006, 0, 0, 0)
        .leaf(0x80000006, 0, 0, 0x06008140, 0x000C8040);
    const std::string path = written(dump, "zevra-info-cache-sizes.txt");
    const ToolRun run = zevraInfo("--cpuid " + path);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "    level 2              1.5 MiB (1572864 bytes), 64-byte lines, 16-way")) << run.output;
    EXPECT_TRUE(contains(run.output, "    level 3              1.5 MiB (1572864 bytes), 64-byte lines, 16-way")) << run.output;
    std::remove(path.c_str());

    const ToolRun bonnell = zevraInfo("--cpuid " + zevra::test::cpuidDumpPath("intel-bonnell-atom-d525.txt"));
    EXPECT_TRUE(contains(bonnell.output, "    level 1 data         24 KiB (24576 bytes), 64-byte lines, 6-way")) << bonnell.output;
    EXPECT_TRUE(contains(bonnell.output, "    level 2              512 KiB (524288 bytes), 64-byte lines, 8-way")) << bonnell.output;
}

// Only leaf 2's descriptors and leaf 4 say whether a cache is unified; AMD's cache leaves give
// sizes and shapes only, so its caches' kind is shown as not decoded, in the text and as a null
// in the JSON, rather than as the flag that identification left at zero.
TEST(ZevraInfo, ACacheWhoseKindNoSourceDecodedHasNoUnifiedFlag)
{
    const struct {
        const char* dump;
        const char* title; // the text's
        const char* key;   // the JSON's
        const char* kind;  // how the text line ends
        const char* unified; // the JSON's value, as its text
    } cases[] = {
        // Leaf 4: level 1 split, levels 2 and 3 unified.
        {"intel-haswell-core-i7-4770.txt", "level 1 instruction", "level1_instruction", "unified flag 0", "false"},
        {"intel-haswell-core-i7-4770.txt", "level 1 data", "level1_data", "unified flag 0", "false"},
        {"intel-haswell-core-i7-4770.txt", "level 2", "level2", "unified flag 1", "true"},
        {"intel-haswell-core-i7-4770.txt", "level 3", "level3", "unified flag 1", "true"},
        // Leaf 2 alone: descriptor 0x7A, a unified level 2.
        {"intel-willamette-pentium-4-1700.txt", "level 2", "level2", "unified flag 1", "true"},
        // Leaves 0x80000005 and 0x80000006 (and 0x8000001D on a Zen) only.
        {"amd-piledriver-fx-8350.txt", "level 1 data", "level1_data", "kind not decoded", "null"},
        {"amd-piledriver-fx-8350.txt", "level 2", "level2", "kind not decoded", "null"},
        {"amd-piledriver-fx-8350.txt", "level 3", "level3", "kind not decoded", "null"},
        {"amd-zen5-ryzen-9-9950x.txt", "level 1 instruction", "level1_instruction", "kind not decoded", "null"},
        {"amd-zen5-ryzen-9-9950x.txt", "level 2", "level2", "kind not decoded", "null"},
        {"amd-zen5-ryzen-9-9950x.txt", "level 3", "level3", "kind not decoded", "null"},
        // Leaf 4 on VIA's processor; only leaf 0x80000006 on Hygon's, whose vendor string the
        // identification does not know.
        {"via-isaiah-nano-l3050.txt", "level 2", "level2", "unified flag 1", "true"},
        {"hygon-dhyana-c86-7185.txt", "level 2", "level2", "kind not decoded", "null"},
    };
    for (const auto& c : cases) {
        const std::string arguments = "--cpuid " + zevra::test::cpuidDumpPath(c.dump);
        const ToolRun run = zevraInfo(arguments);
        ASSERT_EQ(run.status, 0) << c.dump << "\n" << run.output;
        const std::size_t start = run.output.find(std::string("\n    ") + c.title + std::string(21 - std::strlen(c.title), ' '));
        ASSERT_NE(start, std::string::npos) << c.dump << " " << c.title << "\n" << run.output;
        const std::string line = run.output.substr(start + 1, run.output.find('\n', start + 1) - start - 1);
        EXPECT_TRUE(line.ends_with(std::string(", ") + c.kind)) << c.dump << ": " << line;
        const Json json = zevraInfoJson(arguments);
        const Json& unified = json["caches"][c.key]["unified"];
        EXPECT_EQ(unified.isNull() ? "null" : unified.boolean ? "true" : "false", std::string(c.unified)) << c.dump << " " << c.key;
    }
}

// The features that only the library's rows ask for, which no mask of zevra.h holds: AVX-512's F,
// CD, DQ, BW and VL, and whether the system saves their registers.
TEST(ZevraInfo, TheAvx512FeaturesTheRowsUseHaveTheirOwnLine)
{
    const struct {
        const char* dump;
        const char* xcr0; // what the system saves; null for the dump's own default
        const char* line;
        std::vector<std::pair<uint64_t, std::string>> bits; // bit and flag, in the JSON
    } cases[] = {
        {"amd-zen5-ryzen-9-9950x.txt", nullptr, "AVX-512 F CD DQ BW VL, registers saved", {{0, "avx512"}, {1, "avx512_state"}}},
        {"amd-zen5-ryzen-9-9950x.txt", "0xe7", "AVX-512 F CD DQ BW VL, registers saved", {{0, "avx512"}, {1, "avx512_state"}}},
        // The AVX registers saved, the AVX-512 ones not: the features without their registers.
        {"amd-zen5-ryzen-9-9950x.txt", "0x7", "AVX-512 F CD DQ BW VL", {{0, "avx512"}}},
        {"intel-cascade-lake-core-i9-10980xe.txt", nullptr, "AVX-512 F CD DQ BW VL, registers saved",
         {{0, "avx512"}, {1, "avx512_state"}}},
        {"intel-skylake-core-i7-6700k.txt", nullptr, "none", {}},
        {"amd-piledriver-fx-8350.txt", nullptr, "none", {}},
    };
    for (const auto& c : cases) {
        const std::string arguments =
            "--cpuid " + zevra::test::cpuidDumpPath(c.dump) + (c.xcr0 ? std::string(" --xcr0 ") + c.xcr0 : "");
        const ToolRun run = zevraInfo(arguments);
        ASSERT_EQ(run.status, 0) << arguments << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "\n  System features") &&
                    contains(run.output, std::string("\n  Also used            ") + c.line + "\n  Logical processors"))
            << arguments << "\n" << run.output;
        std::vector<std::pair<uint64_t, std::string>> bits;
        const Json json = zevraInfoJson(arguments);
        for (const Json& bit : json["extension_features"]["bits"].array)
            bits.emplace_back(bit["bit"].unsignedNumber(), bit["flag"].text());
        EXPECT_EQ(bits, c.bits) << arguments;
    }
}

TEST(ZevraInfo, VersionIsTheLibrarysVersion)
{
    const zevLibraryVersion* version = zevLibrary_GetVersion();
    char expected[128];
    std::snprintf(expected, sizeof expected, "zevra-info from zevra %u.%u.%u.%u (%s)\n", version->major, version->minor,
                  version->patchLevel, version->build, version->releaseName);
    for (const char* option : {"--version", "-V"}) {
        const ToolRun run = zevraInfo(option);
        EXPECT_EQ(run.status, 0) << option;
        EXPECT_EQ(run.output, expected) << option;
    }
}

TEST(ZevraInfo, HelpAndBadOptions)
{
    const ToolRun help = zevraInfo("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.output, "Usage: zevra-info")) << help.output;
    EXPECT_TRUE(contains(help.output, "--cpuid FILE")) << help.output;
    EXPECT_TRUE(contains(help.output, "--json")) << help.output;

    // A wrong command line is answered with one line that names what is wrong and where the
    // options are listed, exit status 2: the whole help would bury the one word that was wrong.
    const std::string dump = zevra::test::cpuidDumpPath("intel-haswell-core-i7-4770.txt");
    const std::string toHelp = " (zevra-info --help lists the options)\n";
    const struct {
        std::string arguments;
        std::string message; // after "zevra-info: "
    } cases[] = {
        {"--bogus", "unknown option: --bogus"},
        {"--json --bogus", "unknown option: --bogus"},
        {"extra", "unknown option: extra"},
        {"-j", "unknown option: -j"},
        {"--cpuid", "missing value after: --cpuid"},
        {"--cpuid " + dump + " --xcr0", "missing value after: --xcr0"},
        {"--cpuid " + dump + " --cpus", "missing value after: --cpus"},
        {"--xcr0 7", "--xcr0 and --cpus describe a recorded processor and need --cpuid"},
        {"--cpus 4", "--xcr0 and --cpus describe a recorded processor and need --cpuid"},
        {"--json --cpus 4", "--xcr0 and --cpus describe a recorded processor and need --cpuid"},
        {"--cpuid " + dump + " --xcr0 xyz", "--xcr0 takes a hexadecimal number: xyz"},
        {"--cpuid " + dump + " --cpus -1", "--cpus takes a decimal number: -1"},
        {"--cpuid " + dump + " --cpus 4x", "--cpus takes a decimal number: 4x"},
        {"--cpuid " + dump + " --cpus 99999999999", "--cpus takes a decimal number: 99999999999"},
        // What it quotes is escaped.
        {"\"$(printf 'x\\033[2J\\a')\"", "unknown option: x\\x1b[2J\\x07"},
    };
    for (const auto& c : cases) {
        const ToolRun run = zevraInfo(c.arguments);
        EXPECT_EQ(run.status, 2) << c.arguments << "\n" << run.output;
        EXPECT_EQ(run.output, "zevra-info: " + c.message + toHelp) << c.arguments;
    }
}

// Whether every byte of the text is printable ASCII or a line break: nothing that moves a
// terminal's cursor, rings its bell or changes its colours.
bool printableLines(const std::string& text)
{
    for (const char c : text)
        if ((c < 0x20 || c >= 0x7F) && c != '\n')
            return false;
    return true;
}

// Anything given as a dump, and an output that cannot be written, is answered at once, in little
// memory, with exit status 1 and one short line that names the file, the line and the reason
// and shows what it quotes escaped. The streams are endless: only a reader that stops at its
// limits ends (timeout ends the others, with status 124). Outside the sanitizers the memory is
// bounded too: 256 MiB of address space, far beyond the few MiB the tool needs, far below what a
// reader that keeps everything would take.
TEST(ZevraInfo, HostileInputIsAnsweredAtOnceWithAShortEscapedMessage)
{
    const std::string directory = testing::TempDir();
    const auto write = [&](const std::string& name, const std::string& contents) {
        const std::string path = directory + name;
        FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fwrite(contents.data(), 1, contents.size(), file);
        std::fclose(file);
        return path;
    };
    const std::string leaf0 = "   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n";
    std::string binary;
    uint32_t state = 12345;
    for (int i = 0; i < 65536; ++i) {
        state = state * 1664525 + 1013904223;
        binary += char(state >> 24);
    }
    const std::string empty = write("zevra-info-empty.txt", "");
    const std::string random = write("zevra-info-binary.bin", binary);
    const std::string control = write("zevra-info-control.txt", "CPU:\n" + leaf0 + "   0x00000001 0x00: eax=\x1b]0;owned\a\x1b[2J\r\n");
    const std::string info = ZEVRA_INFO_PATH;
    const std::string dump = zevra::test::cpuidDumpPath("intel-haswell-core-i7-4770.txt");

    const struct {
        const char* name;
        std::string command; // standard error goes to the pipe
        std::string message; // how the one line of the message starts
    } cases[] = {
        {"empty", info + " --cpuid " + empty + " 2>&1", empty + ": no register lines (not a cpuid -r -1 dump)"},
        {"binary", info + " --cpuid " + random + " 2>&1", random + ":"},
        {"NUL-filled, endless", info + " --cpuid /dev/zero 2>&1", "/dev/zero:1: not a text file: a NUL byte: \"\\x00\""},
        // The line of the message is counted in 64 bits and is the line where reading stopped.
        {"endless empty lines", "yes '' | " + info + " --cpuid /dev/stdin 2>&1",
         "/dev/stdin:4194305: more than 4 MiB, larger than any cpuid -r -1 dump; stopped reading"},
        {"one endless line", "yes x | tr -d '\\n' | " + info + " --cpuid /dev/stdin 2>&1",
         "/dev/stdin:1: a line of more than 1024 bytes, longer than any line of a cpuid -r -1 dump: \"xxxx"},
        {"control bytes", info + " --cpuid " + control + " 2>&1",
         control + ":3: malformed register line (expected \"0xLEAF 0xSUBLEAF: eax=0x... ebx=0x... ecx=0x... edx=0x...\"): "
                   "\"0x00000001 0x00: eax=\\x1b]0;owned\\x07\\x1b[2J\""},
        {"JSON to a full disk", info + " --json 2>&1 >/dev/full", "cannot write the output: No space left on device"},
        {"text to a full disk", info + " --cpuid " + dump + " 2>&1 >/dev/full", "cannot write the output: No space left on device"},
        {"version to a full disk", info + " --version 2>&1 >/dev/full", "cannot write the output: No space left on device"},
    };
#ifdef ZEVRA_SANITIZERS
    const std::string limit = ""; // the sanitizers reserve terabytes of address space
#else
    const std::string limit = "ulimit -v 262144; ";
#endif
    for (const auto& c : cases) {
        const ToolRun run = zevra::test::runCommand("(" + limit + "timeout 10 sh -c \"" + c.command + "\")");
        EXPECT_EQ(run.status, 1) << c.name << "\n" << run.output.substr(0, 1000);
        EXPECT_EQ(run.output.substr(0, 12 + c.message.size()), "zevra-info: " + c.message) << c.name << "\n"
                                                                                             << run.output.substr(0, 1000);
        EXPECT_LE(run.output.size(), 400u) << c.name;
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << c.name << "\n" << run.output.substr(0, 1000);
        EXPECT_TRUE(printableLines(run.output)) << c.name;
    }
    for (const std::string& path : {empty, random, control})
        std::remove(path.c_str());
}

TEST(ZevraInfo, AnUnreadableOrMalformedDumpIsAnErrorNamingIt)
{
    // The command line itself is well formed, so the status is 1 and not 2.
    ToolRun run = zevraInfo("--cpuid /nonexistent/dump.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.output, "/nonexistent/dump.txt: cannot be read")) << run.output;

    const std::string path = testing::TempDir() + "zevra-info-bad-dump.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("CPU:\n   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n   0x00000001 0x00: eax=\n",
               file);
    // Closing writes out the buffered text; the tool would otherwise find an empty file.
    std::fclose(file);
    run = zevraInfo("--cpuid " + path);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.output, path + ":3: malformed register line")) << run.output;
    // The checks on the second run are EXPECTs, so the file is removed even when one of them
    // fails.
    std::remove(path.c_str());
}

// --json: the description parsed back, which fails the test if it is not exactly one JSON value.
Json zevraInfoJson(const std::string& arguments)
{
    // Unlike zevraInfo, this does not redirect standard error into the output, because a message
    // mixed into the JSON would make it unparsable.
    const ToolRun run = zevra::test::runCommand(std::string(ZEVRA_INFO_PATH) + " --json " + arguments);
    // An ASSERT would not compile here, since it returns without a value from a function that must
    // return one. After a failure the output is still handed to the parser.
    EXPECT_EQ(run.status, 0) << run.output;
    return zevra::test::JsonReader::parse(run.output);
}

// The result is cut at 511 characters, so long texts are built from several calls. The arguments
// go to snprintf as they are: strings must be passed as c_str() and integers in the type the
// pattern names.
std::string format(const char* pattern, auto... values)
{
    char text[512];
    std::snprintf(text, sizeof text, pattern, values...);
    return text;
}

// The text output written again from the JSON alone: equal to what the tool printed as text only
// if the JSON holds every field of it.
std::string textFromJson(const Json& json)
{
    std::string text = format("zevra %s (%s), ", json["version"].text().c_str(), json["release_name"].text().c_str());
    if (json["processor"].text() == "recorded")
        text += format("the recorded processor %s (XCR0 %s, %" PRIu64 " logical processors reported)\n\n",
                       json["cpuid_dump"].text().c_str(), json["xcr0"].text().c_str(),
                       json["logical_processors_reported"].unsignedNumber());
    else
        text += "the running processor\n\n";
    const auto line = [&text](const char* title, const std::string& value) { text += format("  %-20s %s\n", title, value.c_str()); };
    const auto named = [](const Json& value, const std::string& number) { return value["text"].text() + " (" + number + ")"; };
    text += "Processor:\n";
    line("Architecture", named(json["architecture"], std::to_string(json["architecture"]["value"].unsignedNumber())));
    line("Vendor", named(json["vendor"], std::to_string(json["vendor"]["value"].unsignedNumber())));
    const Json& s = json["signature"];
    const auto field = [&s](const char* name) { return unsigned(s[name].unsignedNumber()); };
    std::string microarchitecture = named(json["microarchitecture"], json["microarchitecture"]["code"].text());
    if (json["microarchitecture"]["value"].unsignedNumber() == 0)
        microarchitecture += format(": %s%sfamily %u (0x%X), model %u (0x%X) belongs to no generation with tuned kernels",
                                    json["vendor"]["value"].unsignedNumber() ? json["vendor"]["text"].text().c_str() : "",
                                    json["vendor"]["value"].unsignedNumber() ? " " : "", field("family"), field("family"),
                                    field("model"), field("model"));
    line("Microarchitecture", microarchitecture);
    line("Model name", zevra::printable(json["model_name"].text(), 4096));
    line("Full name", zevra::printable(json["full_name"].text(), 4096));
    line("Signature", format("family %u (0x%X), model %u (0x%X), stepping %u; base family %u, extended family %u, base "
                             "model %u, extended model %u, type %u",
                             field("family"), field("family"), field("model"), field("model"), field("stepping"),
                             field("base_family"), field("extended_family"), field("base_model"), field("extended_model"),
                             field("type")));
    for (const auto& [title, key] : {std::pair{"ISA features", "isa_features"}, {"SIMD features", "simd_features"},
                                     {"System features", "system_features"}}) {
        line(title, json[key]["mask"].text());
        for (const Json& bit : json[key]["bits"].array)
            text += format("    %2u  %-15s  %s\n", unsigned(bit["bit"].unsignedNumber()), bit["flag"].text().c_str(),
                           bit["text"].text().c_str());
    }
    std::string alsoUsed;
    for (const Json& bit : json["extension_features"]["bits"].array)
        alsoUsed += (alsoUsed.empty() ? "" : ", ") + bit["text"].text();
    line("Also used", alsoUsed.empty() ? "none" : alsoUsed);
    line("Logical processors", std::to_string(json["logical_processors"].unsignedNumber()));
    text += "  Caches:\n";
    const Json& caches = json["caches"];
    for (const auto& [title, key] : {std::pair{"level 1 instruction", "level1_instruction"}, {"level 1 data", "level1_data"},
                                     {"level 2", "level2"}, {"level 3", "level3"}}) {
        const Json& cache = caches[key];
        if (cache.isNull()) {
            text += format("    %-20s none found\n", title);
            continue;
        }
        const uint64_t size = cache["size"].unsignedNumber();
        // What the recorded caches hold: whole KiB, shown in MiB from 1 MiB up (with two decimals at
        // most, 24.75 MiB on the Cascade Lake), else in KiB.
        std::string sizeText = format("%" PRIu64 " KiB", size >> 10);
        if (size >= (1 << 20)) {
            sizeText = format("%.2f", double(size) / (1 << 20));
            while (sizeText.back() == '0')
                sizeText.pop_back();
            if (sizeText.back() == '.')
                sizeText.pop_back();
            sizeText += " MiB";
        }
        const Json& unified = cache["unified"];
        text += format("    %-20s %s (%" PRIu64 " bytes), %" PRIu64 "-byte lines, %s, %s\n", title, sizeText.c_str(), size,
                       cache["line_size"].unsignedNumber(), cache["associativity_text"].text().c_str(),
                       unified.isNull() ? "kind not decoded" : unified.boolean ? "unified flag 1" : "unified flag 0");
    }
    if (const uint64_t trace = caches["trace_cache_size"].unsignedNumber())
        text += format("    %-20s %" PRIu64 " micro-operations, %" PRIu64 "-way\n", "trace cache", trace,
                       caches["trace_cache_associativity"].unsignedNumber());
    if (const uint64_t prefetch = caches["prefetch_size"].unsignedNumber())
        text += format("    %-20s %" PRIu64 " bytes\n", "prefetch", prefetch);
    text += format("    %-20s %" PRIu64 " bytes\n", "CLFLUSH line", caches["clflush_line_size"].unsignedNumber());
    text += format("  %-20s", "Preference chain");
    for (const Json& code : json["preference_chain"].array)
        text += " " + code["text"].text() + ",";
    text += " any processor\n\nImplementations:\n";
    for (const auto& [name, kind] : json["implementations"].members)
        text += format("  %-44s %s\n", name.c_str(), kind.isNull() ? "?" : kind.text().c_str());
    return text;
}

TEST(ZevraInfo, JsonHoldsEveryFieldOfTheTextOutput)
{
    // The empty string covers the running processor, and the second entry the header that reports
    // XCR0 and the processor count as given by options.
    std::vector<std::string> arguments = {"", "--cpuid " + zevra::test::cpuidDumpPath("amd-piledriver-fx-8350.txt") + " --xcr0 0x3 --cpus 8"};
    // Each entry of the directory is taken for a dump, so any other file put there fails the
    // status check below.
    for (const auto& entry : std::filesystem::directory_iterator(ZEVRA_CPUID_DUMPS))
        arguments.push_back("--cpuid " + entry.path().string());
    for (const std::string& argument : arguments) {
        const ToolRun text = zevraInfo(argument);
        ASSERT_EQ(text.status, 0) << argument << "\n" << text.output;
        // The texts must be equal, not just contain each other's lines: a field added to the text
        // output alone breaks this until the JSON and textFromJson have it too.
        EXPECT_EQ(textFromJson(zevraInfoJson(argument)), text.output) << argument;
    }
}

// Every feature bit of every recorded processor has a short name, and no two bits of a mask share
// one.
TEST(ZevraInfo, EveryFeatureBitHasItsOwnShortName)
{
    std::size_t named = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ZEVRA_CPUID_DUMPS)) {
        const Json json = zevraInfoJson("--cpuid " + entry.path().string());
        for (const char* key : {"isa_features", "simd_features", "system_features"}) {
            std::set<std::string> flags;
            for (const Json& bit : json[key]["bits"].array) {
                const std::string flag = bit["flag"].text();
                EXPECT_NE(flag, "?") << entry.path() << " " << key << " bit " << bit["bit"].unsignedNumber();
                EXPECT_TRUE(flags.insert(flag).second) << entry.path() << " " << key << ": " << flag << " twice";
                ++named;
            }
        }
    }
    EXPECT_GT(named, 0u);
}

TEST(ZevraInfo, JsonGivesWhatTheLibraryIdentifiesAndSelects)
{
    // The same settings as "--xcr0 7 --cpus 4" below, so the library called here and the tool work
    // from equal input. Bit 2 is set, so the AVX state counts as saved.
    const zevra::RecordedSettings settings{0x7, 4};
    const zevra::ProcessorInfo info = zevra::test::identifyDump("intel-sandy-bridge-core-i7-2600k.txt", settings);
    const Json json = zevraInfoJson("--cpuid " + zevra::test::cpuidDumpPath("intel-sandy-bridge-core-i7-2600k.txt") +
                                    " --xcr0 7 --cpus 4");
    EXPECT_EQ(json["microarchitecture"]["value"].unsignedNumber(), info.microarchitecture);
    EXPECT_EQ(json["microarchitecture"]["text"].text(), "Sandy Bridge");
    // The mask is a string in the JSON, so it is compared in its printed form, 0x and sixteen
    // digits.
    EXPECT_EQ(json["simd_features"]["mask"].text(), format("0x%016" PRIx64, info.simdFeatures));
    EXPECT_EQ(json["logical_processors"].unsignedNumber(), 4u);
    std::vector<uint64_t> chain, expectedChain;
    for (const Json& code : json["preference_chain"].array)
        chain.push_back(code["value"].unsignedNumber());
    // The library's chain ends with a 0 entry, which the JSON list does not contain.
    for (const zevCpuMicroarchitecture* code = info.preferenceChain; *code != 0; ++code)
        expectedChain.push_back(*code);
    EXPECT_EQ(chain, expectedChain);
    const Json& implementations = json["implementations"];
    const zevra::ChosenRows rows = zevra::test::selectionOn(info);
    // Both this and the null check in the loop are ASSERTs, because the lines after them index by
    // the row count and read through kind.
    ASSERT_EQ(implementations.members.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(implementations.members[i].first, rows[i].exportName);
        ASSERT_NE(rows[i].kind, nullptr) << rows[i].exportName;
        EXPECT_EQ(implementations.members[i].second.text(), rows[i].kind->name) << rows[i].exportName;
    }
}

// A brand string may hold any byte; the text report shows it escaped, so that a line break or
// an escape sequence in it neither breaks the report's lines nor reaches the terminal.
TEST(ZevraInfo, TheTextReportEscapesWhatABrandStringHolds)
{
    const char brand[49] = "Odd\nProcessor\x1b[2J\a \\ Proc\xE9ssor 9000";
    const zevra::test::Dump dump = dumpWithBrand(brand);
    const std::string path = written(dump, "zevra-info-control-brand.txt");
    const zevra::ProcessorInfo info = dump.identify();
    const std::string model(info.modelName.text, info.modelName.length);
    ASSERT_NE(model.find('\n'), std::string::npos) << model;
    ASSERT_NE(model.find('\x1b'), std::string::npos) << model;

    const ToolRun run = zevraInfo("--cpuid " + path);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(printableLines(run.output)) << run.output;
    EXPECT_TRUE(contains(run.output, "\n  Model name           " + zevra::printable(model, 4096) + "\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "Odd\\x0aProcessor\\x1b[2J\\x07 \\\\ Proc\\xe9ssor 9000\n")) << run.output;
    // As many lines as the report of a plain name.
    const char plain[49] = "Plain Processor 9000";
    const std::string plainPath = written(dumpWithBrand(plain), "zevra-info-plain-brand.txt");
    const ToolRun plainRun = zevraInfo("--cpuid " + plainPath);
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), std::count(plainRun.output.begin(), plainRun.output.end(), '\n'));
    std::remove(path.c_str());
    std::remove(plainPath.c_str());
}

// A brand string may hold any byte: quotes, backslashes and bytes outside ASCII are escaped.
TEST(ZevraInfo, JsonEscapesWhatABrandStringHolds)
{
    const char brand[49] = "Odd \"Quoted\" \\ Proc\xE9ssor\x01 9000";
    const zevra::test::Dump dump = dumpWithBrand(brand);
    const std::string path = written(dump, "zevra-info-odd-brand.txt");
    const zevra::ProcessorInfo info = dump.identify();
    const std::string model(info.modelName.text, info.modelName.length);
    ASSERT_NE(model.find('"'), std::string::npos) << model;
    ASSERT_NE(model.find('\xE9'), std::string::npos) << model;
    const Json json = zevraInfoJson("--cpuid " + path);
    EXPECT_EQ(json["model_name"].text(), model);
    EXPECT_EQ(json["full_name"].text(), std::string(info.fullName.text, info.fullName.length));
    std::remove(path.c_str());
}

} // namespace
