// zevra-info as its users run it: on this machine, on a recorded processor, and with bad options.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/recorded.h"
#include "tests/support/command.h"

namespace {

using ToolRun = zevra::test::CommandRun;

// Standard output and standard error of zevra-info, and its exit status.
ToolRun zevraInfo(const std::string& arguments)
{
    return zevra::test::runCommand(std::string(ZEVRA_INFO_PATH) + " " + arguments + " 2>&1");
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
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
    // AVX and FMA4 listed by text; the AVX register state absent under XCR0 = 0x3.
    EXPECT_TRUE(contains(run.output, "    14  AVX instruction set\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "    19  FMA4 instruction set\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "System features      0x0000000b0000001f\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "    33  SSE registers\n")) << run.output;
    EXPECT_FALSE(contains(run.output, "AVX registers")) << run.output;
    EXPECT_TRUE(contains(run.output, "Preference chain     Piledriver, Steamroller, Bulldozer, Ivy Bridge, Sandy Bridge, "
                                     "Nehalem, any processor\n"))
        << run.output;
    EXPECT_TRUE(contains(run.output, "level 2              2097152 bytes (2048 KB), 64-byte lines, 16-way")) << run.output;
    EXPECT_TRUE(contains(run.output, "Logical processors   8\n")) << run.output;
    // Every export is listed with the kind of the row it would run.
    for (const zevra::ChosenRow& row : zevra::test::selectionOn(zevra::test::identifyDump("amd-piledriver-fx-8350.txt", {0x3, 8})))
        EXPECT_TRUE(contains(run.output, "  " + std::string(row.exportName) + " ")) << row.exportName;
}

// A Skylake's generation has no chain: the element-wise exports run the portable code in AVX2
// lanes, the reductions in the generic rows, and everything in the generic rows where the system
// does not save the AVX registers.
TEST(ZevraInfo, NamesThePortableAvx2Rows)
{
    const std::string dump = zevra::test::cpuidDumpPath("intel-skylake-core-i7-6700k.txt");
    const ToolRun saved = zevraInfo("--cpuid " + dump);
    ASSERT_EQ(saved.status, 0) << saved.output;
    EXPECT_TRUE(contains(saved.output, "  zevCore_Add_V8uV8u_V8u                       portable AVX2\n")) << saved.output;
    EXPECT_TRUE(contains(saved.output, "  zevCore_Negate_V64f_V64f                     portable AVX2\n")) << saved.output;
    EXPECT_TRUE(contains(saved.output, "  zevCore_DotProduct_V64fV64f_S64f             portable\n")) << saved.output;
    const ToolRun notSaved = zevraInfo("--cpuid " + dump + " --xcr0 0x3");
    ASSERT_EQ(notSaved.status, 0) << notSaved.output;
    EXPECT_TRUE(contains(notSaved.output, "  zevCore_Add_V8uV8u_V8u                       portable\n")) << notSaved.output;
    EXPECT_FALSE(contains(notSaved.output, "portable AVX2")) << notSaved.output;
}

TEST(ZevraInfo, DescribesTheRunningProcessor)
{
    const ToolRun run = zevraInfo("");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "the running processor")) << run.output;
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    char line[64];
    std::snprintf(line, sizeof line, "(0x%08x)\n", unsigned(zevra::processorInfo.microarchitecture));
    EXPECT_TRUE(contains(run.output, line)) << run.output;
    const zevra::TextSpan model = zevra::processorInfo.fullName;
    EXPECT_TRUE(contains(run.output, "Full name            " + std::string(model.text, model.length) + "\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "zevMath_Tan_V64f_V64f")) << run.output;
}

TEST(ZevraInfo, HelpAndBadOptions)
{
    const ToolRun help = zevraInfo("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.output, "Usage: zevra-info")) << help.output;
    EXPECT_TRUE(contains(help.output, "--cpuid FILE")) << help.output;

    const std::string dump = zevra::test::cpuidDumpPath("intel-haswell-core-i7-4770.txt");
    const std::string bad[] = {"--bogus", "--cpuid", "--xcr0 7", "--cpus 4", "--cpuid " + dump + " --xcr0 xyz",
                               "--cpuid " + dump + " --cpus -1", "--cpuid " + dump + " --cpus 4x",
                               "--cpuid " + dump + " --cpus 99999999999", "--cpuid " + dump + " --xcr0", "extra"};
    for (const std::string& arguments : bad) {
        const ToolRun run = zevraInfo(arguments);
        EXPECT_EQ(run.status, 2) << arguments << "\n" << run.output;
        EXPECT_TRUE(contains(run.output, "Usage: zevra-info")) << arguments << "\n" << run.output;
    }
}

TEST(ZevraInfo, AnUnreadableOrMalformedDumpIsAnErrorNamingIt)
{
    ToolRun run = zevraInfo("--cpuid /nonexistent/dump.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.output, "/nonexistent/dump.txt: cannot be read")) << run.output;

    const std::string path = testing::TempDir() + "zevra-info-bad-dump.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("CPU:\n   0x00000000 0x00: eax=0x0000000d ebx=0x756e6547 ecx=0x6c65746e edx=0x49656e69\n   0x00000001 0x00: eax=\n",
               file);
    std::fclose(file);
    run = zevraInfo("--cpuid " + path);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(contains(run.output, path + ":3: malformed register line")) << run.output;
    std::remove(path.c_str());
}

} // namespace
