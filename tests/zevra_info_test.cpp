// zevra-info as its users run it: on this machine, on a recorded processor, and with bad options.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <string>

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

bool contains(const std::string& text, const std::string& part)
{
    // An empty part is found in any text, so a check is only as strong as the string it is given.
    return text.find(part) != std::string::npos;
}

// Most expected strings carry the column padding and the closing newline, so a value with anything
// extra after it fails as well as a wrong one.
TEST(ZevraInfo, DescribesARecordedProcessorAndWhatEachExportWouldRun)
{
    // In XCR0 bits 0 and 1 stand for the x87 and SSE state and bit 2 for AVX, so 0x3 describes a
    // system that saves the first two alone.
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
    // The upper half, 0xb, has bits 32, 33 and 35 set and bit 34 clear, which is why the line for
    // bit 33 is expected next.
    EXPECT_TRUE(contains(run.output, "System features      0x0000000b0000001f\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "    33  SSE registers\n")) << run.output;
    EXPECT_FALSE(contains(run.output, "AVX registers")) << run.output;
    // The list is in order of preference and starts with the processor's own generation. The
    // closing "any processor" is printed after the last entry of the chain.
    EXPECT_TRUE(contains(run.output, "Preference chain     Piledriver, Steamroller, Bulldozer, Ivy Bridge, Sandy Bridge, "
                                     "Nehalem, any processor\n"))
        << run.output;
    // The size is shown twice: 2097152 / 1024 = 2048.
    EXPECT_TRUE(contains(run.output, "level 2              2097152 bytes (2048 KB), 64-byte lines, 16-way")) << run.output;
    // This is the count given with --cpus, not that of the machine the test runs on.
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
    // The same dump is described twice, so the option --xcr0 0x3 is the only difference between
    // the two runs.
    const std::string dump = zevra::test::cpuidDumpPath("intel-skylake-core-i7-6700k.txt");
    const ToolRun saved = zevraInfo("--cpuid " + dump);
    ASSERT_EQ(saved.status, 0) << saved.output;
    EXPECT_TRUE(contains(saved.output, "  zevCore_Add_V8uV8u_V8u                       portable AVX2\n")) << saved.output;
    EXPECT_TRUE(contains(saved.output, "  zevCore_Negate_V64f_V64f                     portable AVX2\n")) << saved.output;
    // The newline straight after "portable" matters here: without it the string would also match a
    // row of kind "portable AVX2".
    EXPECT_TRUE(contains(saved.output, "  zevCore_DotProduct_V64fV64f_S64f             portable\n")) << saved.output;
    const ToolRun notSaved = zevraInfo("--cpuid " + dump + " --xcr0 0x3");
    ASSERT_EQ(notSaved.status, 0) << notSaved.output;
    EXPECT_TRUE(contains(notSaved.output, "  zevCore_Add_V8uV8u_V8u                       portable\n")) << notSaved.output;
    // This searches the whole output, so a single export still choosing an AVX2 row fails the
    // test, not just the one checked above.
    EXPECT_FALSE(contains(notSaved.output, "portable AVX2")) << notSaved.output;
}

// The tool identifies the processor in its own process and the library does so in this one. Both
// run on the same machine, so the two answers must agree whatever that processor is.
TEST(ZevraInfo, DescribesTheRunningProcessor)
{
    const ToolRun run = zevraInfo("");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(contains(run.output, "the running processor")) << run.output;
    // processorInfo is read directly below, so the library has to be initialised in this process
    // first; the tool's run does nothing for it.
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    char line[64];
    // Eight hex digits with leading zeros are the form in which the tool prints the code, as in
    // (0x01020009).
    std::snprintf(line, sizeof line, "(0x%08x)\n", unsigned(zevra::processorInfo.microarchitecture));
    EXPECT_TRUE(contains(run.output, line)) << run.output;
    // The name comes as a pointer with a length, so the string is built from both and does not
    // count on a terminating zero.
    const zevra::TextSpan model = zevra::processorInfo.fullName;
    EXPECT_TRUE(contains(run.output, "Full name            " + std::string(model.text, model.length) + "\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "zevMath_Tan_V64f_V64f")) << run.output;
}

// Help is a success with status 0. A command line that cannot be accepted gives status 2 together
// with the usage text, which tells it apart from a dump that cannot be used, status 1 in the next
// test.
TEST(ZevraInfo, HelpAndBadOptions)
{
    const ToolRun help = zevraInfo("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(contains(help.output, "Usage: zevra-info")) << help.output;
    EXPECT_TRUE(contains(help.output, "--cpuid FILE")) << help.output;

    // A readable dump, so that the cases using it can be refused only for the option that follows
    // it.
    const std::string dump = zevra::test::cpuidDumpPath("intel-haswell-core-i7-4770.txt");
    EXPECT_TRUE(contains(help.output, "--json")) << help.output;

    // "--xcr0 7" and "--cpus 4" hold good values but come without --cpuid, and --json does not
    // change that. The others are an unknown option, a missing value, text that is no number, a
    // negative count, a number with a letter after it, a count above 4294967295, the 32-bit limit,
    // and a stray word.
    const std::string bad[] = {"--bogus", "--cpuid", "--xcr0 7", "--cpus 4", "--json --cpus 4", "--json --bogus", "--cpuid " + dump + " --xcr0 xyz",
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
    // From here on each pattern must repeat the tool's layout to the space, as the result is
    // compared with its output as a whole.
    std::string text = format("zevra %s (%s), ", json["version"].text().c_str(), json["release_name"].text().c_str());
    if (json["processor"].text() == "recorded")
        text += format("the recorded processor %s (XCR0 %s, %" PRIu64 " logical processors reported)\n\n",
                       json["cpuid_dump"].text().c_str(), json["xcr0"].text().c_str(),
                       json["logical_processors_reported"].unsignedNumber());
    else
        text += "the running processor\n\n";
    // Two spaces, the title padded to 20 columns, one space, the value. It appends to text through
    // the reference, so the order of the calls is the order of the lines.
    const auto line = [&text](const char* title, const std::string& value) { text += format("  %-20s %s\n", title, value.c_str()); };
    // Gives forms such as "AMD (2)". The number comes in as text because some are printed in
    // decimal and the microarchitecture in hex.
    const auto named = [](const Json& value, const std::string& number) { return value["text"].text() + " (" + number + ")"; };
    text += "Processor:\n";
    line("Architecture", named(json["architecture"], std::to_string(json["architecture"]["value"].unsignedNumber())));
    line("Vendor", named(json["vendor"], std::to_string(json["vendor"]["value"].unsignedNumber())));
    // The JSON holds this number twice, as an integer under "value" and as text under "code"; the
    // text form is the one printed.
    line("Microarchitecture", named(json["microarchitecture"], json["microarchitecture"]["code"].text()));
    line("Model name", json["model_name"].text());
    line("Full name", json["full_name"].text());
    const Json& s = json["signature"];
    const auto field = [&s](const char* name) { return unsigned(s[name].unsignedNumber()); };
    line("Signature", format("family %u (0x%X), model %u (0x%X), stepping %u; base family %u, extended family %u, base "
                             "model %u, extended model %u, type %u",
                             field("family"), field("family"), field("model"), field("model"), field("stepping"),
                             field("base_family"), field("extended_family"), field("base_model"), field("extended_model"),
                             field("type")));
    // The first pair fixes the element type, which the plain braces after it then take on.
    for (const auto& [title, key] : {std::pair{"ISA features", "isa_features"}, {"SIMD features", "simd_features"},
                                     {"System features", "system_features"}}) {
        line(title, json[key]["mask"].text());
        // Each set bit gets a line of its own under the mask: bit 14 of the ISA features gives "
        // 14  AVX instruction set".
        for (const Json& bit : json[key]["bits"].array)
            text += format("    %2u  %s\n", unsigned(bit["bit"].unsignedNumber()), bit["text"].text().c_str());
    }
    line("Logical processors", std::to_string(json["logical_processors"].unsignedNumber()));
    text += "  Caches:\n";
    const Json& caches = json["caches"];
    for (const auto& [title, key] : {std::pair{"level 1 instruction", "level1_instruction"}, {"level 1 data", "level1_data"},
                                     {"level 2", "level2"}, {"level 3", "level3"}}) {
        const Json& cache = caches[key];
        // An absent cache level is null in the JSON, yet it keeps its line in the text.
        if (cache.isNull()) {
            text += format("    %-20s none found\n", title);
            continue;
        }
        const uint64_t size = cache["size"].unsignedNumber();
        text += format("    %-20s %" PRIu64 " bytes (%" PRIu64 " KB), %" PRIu64 "-byte lines, %s, unified flag %d\n", title,
                       size, size / 1024, cache["line_size"].unsignedNumber(), cache["associativity_text"].text().c_str(),
                       cache["unified"].boolean ? 1 : 0);
    }
    // Unlike a missing cache level, a size of 0 here means no line at all. The prefetch size below
    // works the same way, while the CLFLUSH line is printed whatever its value.
    if (const uint64_t trace = caches["trace_cache_size"].unsignedNumber())
        text += format("    %-20s %" PRIu64 " micro-operations, %" PRIu64 "-way\n", "trace cache", trace,
                       caches["trace_cache_associativity"].unsignedNumber());
    if (const uint64_t prefetch = caches["prefetch_size"].unsignedNumber())
        text += format("    %-20s %" PRIu64 " bytes\n", "prefetch", prefetch);
    text += format("    %-20s %" PRIu64 " bytes\n", "CLFLUSH line", caches["clflush_line_size"].unsignedNumber());
    // The title is written without a newline, and every code adds a space before and a comma after
    // itself. With an empty chain, "any processor" follows the title directly, in the same column.
    text += format("  %-20s", "Preference chain");
    for (const Json& code : json["preference_chain"].array)
        text += " " + code["text"].text() + ",";
    text += " any processor\n\nImplementations:\n";
    // Members are taken in the order the JSON lists them, which therefore has to be the order of
    // the text output. A null kind stands for an export printed with "?".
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

// A brand string may hold any byte: quotes, backslashes and bytes outside ASCII are escaped.
TEST(ZevraInfo, JsonEscapesWhatABrandStringHolds)
{
    // The brand string of CPUID is 48 bytes; the array has one more for the literal's zero, and
    // zeros fill the rest. A hex escape swallows every hex digit after it, so \xE9 and \x01 must
    // be followed by something else, here an s and a space.
    const char brand[49] = "Odd \"Quoted\" \\ Proc\xE9ssor\x01 9000";
    uint32_t words[12] = {};
    // CPUID returns the text four bytes to a register, first byte lowest, so "Odd " becomes
    // 0x2064644F. The cast to uint8_t keeps \xE9 from being sign-extended over the bytes above it.
    for (int i = 0; i < 48; ++i)
        words[i / 4] |= uint32_t(uint8_t(brand[i])) << (8 * (i % 4));
    zevra::test::Dump dump(1, "GenuineIntel");
    // Leaf 0x80000000 reports the highest extended leaf. It has to reach 0x80000004, the last of
    // the three that hold the brand string.
    dump.leaf(1, 0x000306A9, 0, 0, 0).leaf(0x80000000, 0x80000004, 0, 0, 0);
    for (uint32_t leaf = 0; leaf < 3; ++leaf)
        dump.leaf(0x80000002 + leaf, words[4 * leaf], words[4 * leaf + 1], words[4 * leaf + 2], words[4 * leaf + 3]);
    const std::string path = testing::TempDir() + "zevra-info-odd-brand.txt";
    FILE* file = std::fopen(path.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(dump.text().c_str(), file);
    std::fclose(file);

    const zevra::ProcessorInfo info = dump.identify();
    const std::string model(info.modelName.text, info.modelName.length);
    // These two checks guard the test itself: if identification dropped the quote or the byte
    // 0xE9, the comparison below could pass without any such escaping taking place.
    ASSERT_NE(model.find('"'), std::string::npos) << model;
    ASSERT_NE(model.find('\xE9'), std::string::npos) << model;
    const Json json = zevraInfoJson("--cpuid " + path);
    EXPECT_EQ(json["model_name"].text(), model);
    EXPECT_EQ(json["full_name"].text(), std::string(info.fullName.text, info.fullName.length));
    std::remove(path.c_str());
}

} // namespace
