// SPDX-License-Identifier: BSD-3-Clause
// What libzevra.so is as a file: exactly the public functions exported, each computational entry
// point a single indirect jump, libc its only dependency, no code that runs at load time, no
// thread-local storage, no page both writable and executable, and no executable stack.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/computational_exports.h"
#include "tests/support/command.h"
#include "tests/support/pattern.h"

namespace {
using zevra::test::Pattern;

// The names of the computational exports, as the export list gives them.
#define ZEVRA_NAME(name, ...) #name,
constexpr const char* computationalExports[] = {ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_NAME)};
#undef ZEVRA_NAME

std::string run(const std::string& command)
{
    return zevra::test::commandOutput(command);
}

std::set<std::string> lines(const std::string& text)
{
    std::set<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (!line.empty())
            result.insert(line);
    return result;
}

// Every function the public header declares.
std::set<std::string> declaredFunctions()
{
    std::ifstream header(ZEVRA_HEADER_PATH);
    std::stringstream text;
    text << header.rdbuf();
    const std::string source = text.str();
    std::set<std::string> names;
    for (const auto& match : Pattern(R"(ZEV_API[^;(]*\b(zev\w+)\s*\()").all(source))
        names.insert(match[1]);
    return names;
}

const std::string library = ZEVRA_SHARED_LIBRARY_PATH;

// The sanitizers the library was built with, if any: instrumented code calls their runtimes,
// which are then among the library's dependencies, and registers its globals with them from
// constructors that run at load time.
#ifdef ZEVRA_SANITIZERS
constexpr const char* sanitizers = ZEVRA_SANITIZERS;
#else
constexpr const char* sanitizers = nullptr;
#endif

// The linker version script: its one version node, and the patterns of the names it exports.
struct VersionScript {
    std::string node;
    std::vector<std::string> patterns;
};

VersionScript readVersionScript()
{
    std::ifstream file(ZEVRA_VERSION_SCRIPT_PATH);
    std::stringstream text;
    text << file.rdbuf();
    const std::string script = Pattern(R"(/\*[^*]*\*+([^/*][^*]*\*+)*/)").replace(text.str(), "");
    VersionScript result;
    const auto node = Pattern(R"((\w[\w.]*)\s*\{\s*global:([^;}]*(;[^;}:]*)*?)\s*local:)").search(script);
    if (!node)
        return result;
    result.node = (*node)[1];
    std::istringstream patterns(Pattern(";").replace((*node)[2], " "));
    for (std::string pattern; patterns >> pattern;)
        result.patterns.push_back(pattern);
    return result;
}

// Whether name matches a version script's glob, of which the library's uses only a trailing *.
bool matches(const std::string& name, const std::string& pattern)
{
    if (!pattern.empty() && pattern.back() == '*')
        return name.compare(0, pattern.size() - 1, pattern, 0, pattern.size() - 1) == 0;
    return name == pattern;
}

// The interface's size: 91 functions, 54 of them computational (the export list), every one
// exported under the version node of the linker's version script (its default version, @@), and
// nothing else exported.
TEST(SharedLibrary, ExportsExactlyThePublicFunctions)
{
    const std::set<std::string> declared = declaredFunctions();
    ASSERT_EQ(declared.size(), 91u);
    EXPECT_EQ(zevra::computationalExportCount, 54u);

    const VersionScript script = readVersionScript();
    ASSERT_EQ(script.node, "ZEVRA_0.9") << ZEVRA_VERSION_SCRIPT_PATH;
    ASSERT_FALSE(script.patterns.empty());
    std::set<std::string> versioned;
    for (const std::string& name : declared) {
        bool covered = false;
        for (const std::string& pattern : script.patterns)
            covered = covered || matches(name, pattern);
        EXPECT_TRUE(covered) << name << " is not in the global list of " << script.node;
        versioned.insert(name + "@@" + script.node);
    }
    // The node itself is an absolute symbol of the dynamic symbol table, without a version.
    versioned.insert(script.node);
    const std::set<std::string> exported =
        lines(run("nm -D --defined-only --with-symbol-versions --format=just-symbols " + library));
    EXPECT_EQ(exported, versioned);
}

// Whether an ELF file's GNU property note claims indirect-branch tracking (IBT).
bool claimsIndirectBranchTracking(const std::string& file)
{
    return Pattern(R"(x86 feature:.*\bIBT\b)").found(run("readelf -nW " + file));
}

// The instructions of one function in an object or shared library, one per line.
std::vector<std::string> instructionsOf(const std::string& function, const std::string& file)
{
    const std::string code = run("objdump -d --no-show-raw-insn --disassemble=" + function + " " + file);
    std::vector<std::string> result;
    std::istringstream stream(code.substr(std::min(code.size(), code.find(">:\n") + 3)));
    for (std::string line; std::getline(stream, line) && !line.empty();)
        result.push_back(line);
    return result;
}


// The entry points of file: a `jmp *disp32(%rip)` (6 bytes, nm -S gives each symbol's size) and
// nothing else, behind an endbr64 (4 bytes) exactly when the file claims indirect-branch tracking.
void expectEntryPoints(const std::string& file, bool branchTargets)
{
    std::map<std::string, std::string> sizes;
    std::istringstream table(run("nm -S --defined-only " + file));
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string address, size, type, name;
        if (fields >> address >> size >> type >> name)
            sizes[name] = size;
    }

    const Pattern endbr64(R"(^\s*[0-9a-f]+:\s+endbr64\s*$)");
    const Pattern indirectJump(R"(^\s*[0-9a-f]+:\s+jmp\s+\*0x[0-9a-f]+\(%rip\))");
    for (const std::string name : computationalExports) {
        const std::vector<std::string> code = instructionsOf(name, file);
        ASSERT_FALSE(sizes[name].empty()) << name << " not in " << file;
        EXPECT_EQ(std::stoul(sizes[name], nullptr, 16), branchTargets ? 10u : 6u) << name;
        ASSERT_EQ(code.size(), branchTargets ? 2u : 1u) << name;
        if (branchTargets) {
            EXPECT_TRUE(endbr64.found(code.front())) << name << "\n" << code.front();
        }
        EXPECT_TRUE(indirectJump.found(code.back())) << name << "\n" << code.back();
    }
}

TEST(SharedLibrary, EveryComputationalEntryPointIsOneIndirectJump)
{
    // The usual build has nothing but the jump; one with CXXFLAGS=-fcf-protection has the endbr64
    // too. Its object says which it is: the library itself claims the tracking only when the C
    // runtime's objects it is linked with claim it as well.
    expectEntryPoints(library, claimsIndirectBranchTracking(ZEVRA_ENTRY_POINTS_OBJECT));
}

// The entry points compiled once more with -fcf-protection (tests/CMakeLists.txt). The object
// claims indirect-branch tracking, and a shared library linked from such objects does too, so
// every entry point must then be a valid target of the PLT's indirect jump.
TEST(SharedLibrary, EntryPointsBuiltForIndirectBranchTrackingBeginWithEndbr64)
{
    const std::string object = ZEVRA_CET_ENTRY_POINTS_OBJECT;
    ASSERT_TRUE(claimsIndirectBranchTracking(object)) << run("readelf -nW " + object);
    expectEntryPoints(object, true);
}

// The functions of libc the library calls. clang calls bcmp for a memcmp that is only tested for
// equality.
const std::set<std::string> fromLibc = {
    "sched_getaffinity", "__sched_cpucount", "sysconf", "clock_gettime", "memcpy", "memmove", "memset", "memcmp", "bcmp"};

TEST(SharedLibrary, NeedsOnlyLibcAndCallsNothingThatAllocatesOrStartsThreads)
{
    if (sanitizers)
        GTEST_SKIP() << "built with -fsanitize=" << sanitizers << ": libzevra.so needs and calls the sanitizer runtimes";
    EXPECT_EQ(lines(run("readelf -d " + library + " | sed -n 's/.*(NEEDED).*\\[\\(.*\\)\\]/\\1/p'")),
              std::set<std::string>{"libc.so.6"});
    EXPECT_EQ(run("readelf -d " + library + " | sed -n 's/.*(SONAME).*\\[\\(.*\\)\\]/\\1/p'"), "libzevra.so.0\n");

    // Everything the library takes from outside; the weak toolchain symbols are crt's own.
    std::set<std::string> allowed = {
        "__cxa_finalize", "_ITM_deregisterTMCloneTable", "_ITM_registerTMCloneTable", "__gmon_start__"};
    allowed.insert(fromLibc.begin(), fromLibc.end());
    for (const std::string& symbol : lines(run("nm -D --undefined-only --format=just-symbols " + library + " | sed 's/@.*//'")))
        EXPECT_TRUE(allowed.count(symbol)) << symbol;
}

// tests/containment_program.cpp: a program linked against libzevra.so that calls every export
// with the allocation, mapping and thread functions replaced by stand-ins that notice any call.
TEST(SharedLibrary, NoExportAllocatesMapsMemoryOrStartsAThread)
{
    if (sanitizers)
        GTEST_SKIP() << "built with -fsanitize=" << sanitizers << ": the sanitizer runtimes allocate on the library's behalf";
    const zevra::test::CommandRun containment = zevra::test::runCommand(ZEVRA_CONTAINMENT_PROGRAM_PATH " 2>&1");
    EXPECT_EQ(containment.status, 0) << containment.output;
    EXPECT_EQ(containment.output, "");
    // It calls every export, the computational ones through their entry points.
    EXPECT_EQ(lines(run(ZEVRA_CONTAINMENT_PROGRAM_PATH " --names")), declaredFunctions());
}

#ifdef ZEVRA_STATIC_LIBRARY_PATH
// libzevra.a: one object in which only the public functions are global, so that no name of the
// library's internals can collide with one of the program that links it.
const std::string archive = ZEVRA_STATIC_LIBRARY_PATH;

TEST(StaticLibrary, DefinesExactlyThePublicFunctionsAndNothingElseGlobal)
{
    EXPECT_EQ(lines(run("ar t " + archive)), std::set<std::string>{"zevra.o"});
    // Global, weak and unique (g++'s binding for inline variables) alike.
    EXPECT_EQ(lines(run("nm --extern-only --defined-only --format=just-symbols " + archive + " | grep -v ':$'")),
              declaredFunctions());
    // The rest it takes from libc (and the linker's own table), as libzevra.so does.
    if (sanitizers)
        GTEST_SKIP() << "built with -fsanitize=" << sanitizers << ": libzevra.a calls the sanitizer runtimes";
    std::set<std::string> allowed = fromLibc;
    allowed.insert("_GLOBAL_OFFSET_TABLE_");
    for (const std::string& symbol : lines(run("nm --undefined-only --format=just-symbols " + archive + " | grep -v ':$'")))
        EXPECT_TRUE(allowed.count(symbol)) << symbol;
}

// A section group (an inline function's or a template's code) is merged by its name with a
// program's group of the same name, whatever the binding of its symbol: the linker keeps one, so
// the program's copy, built for other instruction sets, would replace the library's or the other
// way round, or the link fail on a reference into the dropped group.
TEST(StaticLibrary, HasNoSectionGroups)
{
    const std::string groups = run("readelf -gW " + archive);
    EXPECT_NE(groups.find("There are no section groups"), std::string::npos) << groups.substr(0, 2000);
}

TEST(StaticLibrary, EveryComputationalEntryPointIsOneIndirectJump)
{
    expectEntryPoints(archive, claimsIndirectBranchTracking(ZEVRA_ENTRY_POINTS_OBJECT));
}

// The containment program (below) linked with libzevra.a instead: every export called, with
// the same stand-ins, in a program that does not need libzevra.so.
TEST(StaticLibrary, NoExportAllocatesMapsMemoryOrStartsAThread)
{
    if (sanitizers)
        GTEST_SKIP() << "built with -fsanitize=" << sanitizers << ": the sanitizer runtimes allocate on the library's behalf";
    const std::string program = ZEVRA_STATIC_CONTAINMENT_PROGRAM_PATH;
    EXPECT_EQ(run("readelf -dW " + program + " | grep -c 'NEEDED.*libzevra'"), "0\n");
    const zevra::test::CommandRun containment = zevra::test::runCommand(program + " 2>&1");
    EXPECT_EQ(containment.status, 0) << containment.output;
    EXPECT_EQ(containment.output, "");
    EXPECT_EQ(lines(run(program + " --names")), declaredFunctions());
}
#endif

// The value of a tag in the dynamic section, or none.
std::optional<unsigned long> dynamicEntry(const std::string& tag)
{
    const auto match = Pattern(R"(\()" + tag + R"(\)\s+(0x[0-9a-f]+|[0-9]+))").search(run("readelf -dW " + library));
    if (!match)
        return std::nullopt;
    return std::stoul((*match)[1], nullptr, 0);
}

// The address of a symbol of the library's own symbol table.
unsigned long symbolAddress(const std::string& name)
{
    const std::string address = run("nm " + library + " | sed -n 's/^\\([0-9a-f]*\\) [tT] " + name + "$/\\1/p'");
    EXPECT_FALSE(address.empty()) << name << " is not in the symbol table of " << library;
    return address.empty() ? 0 : std::stoul(address, nullptr, 16);
}

// The functions an array of function pointers (.init_array, .fini_array) holds: in a shared
// library each entry is a relative relocation whose addend is the function's address.
std::vector<unsigned long> functionArray(const std::string& tag)
{
    const std::optional<unsigned long> start = dynamicEntry(tag), bytes = dynamicEntry(tag + "SZ");
    if (!start || !bytes)
        return {};
    std::map<unsigned long, unsigned long> relative;
    std::istringstream relocations(run("readelf -rW " + library));
    const Pattern line(R"(^([0-9a-f]+)\s+[0-9a-f]+\s+R_X86_64_RELATIVE\s+([0-9a-f]+))");
    for (std::string text; std::getline(relocations, text);)
        if (const auto match = line.search(text))
            relative[std::stoul((*match)[1], nullptr, 16)] = std::stoul((*match)[2], nullptr, 16);
    std::vector<unsigned long> functions;
    for (unsigned long at = *start; at < *start + *bytes; at += 8)
        functions.push_back(relative.count(at) ? relative[at] : 0);
    return functions;
}

TEST(SharedLibrary, RunsNothingAtLoadTime)
{
    if (sanitizers)
        GTEST_SKIP() << "built with -fsanitize=" << sanitizers
                     << ": the instrumented objects register their globals with the sanitizer runtimes at load time";
    // No object of the library brings an .init_array (global constructors); the one entry in the
    // shared library's own .init_array is the toolchain's frame_dummy.
    EXPECT_EQ(run("objdump -h " ZEVRA_INTERNAL_LIBRARY_PATH " | grep -c -E 'init_array|\\.ctors'"), "0\n");
    EXPECT_EQ(run("nm " ZEVRA_INTERNAL_LIBRARY_PATH " | grep -c _GLOBAL__sub_I"), "0\n");

    // In the linked library: the C runtime's _init and frame_dummy run at load time, and at unload
    // its __do_global_dtors_aux; nothing else, and nothing before them (no .preinit_array).
    EXPECT_EQ(functionArray("INIT_ARRAY"), std::vector<unsigned long>{symbolAddress("frame_dummy")});
    EXPECT_EQ(functionArray("FINI_ARRAY"), std::vector<unsigned long>{symbolAddress("__do_global_dtors_aux")});
    if (const std::optional<unsigned long> init = dynamicEntry("INIT")) {
        EXPECT_EQ(*init, symbolAddress("_init"));
    }
    EXPECT_FALSE(dynamicEntry("PREINIT_ARRAY"));
}

// Program headers as readelf prints them: type and flags.
std::vector<std::pair<std::string, std::string>> segments(const std::string& file)
{
    std::vector<std::pair<std::string, std::string>> result;
    std::istringstream headers(run("readelf -lW " + file));
    const Pattern line(R"(^\s+([A-Z_]+)\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+0x[0-9a-f]+\s+([RWE ]+?)\s+0x[0-9a-f]+$)");
    for (std::string text; std::getline(headers, text);)
        if (const auto match = line.search(text))
            result.emplace_back((*match)[1], (*match)[2]);
    return result;
}

TEST(SharedLibrary, HasNoThreadLocalStorageNoWritableCodeAndNoExecutableStack)
{
    const auto headers = segments(library);
    ASSERT_GE(headers.size(), 2u) << run("readelf -lW " + library);
    bool stackSegment = false;
    for (const auto& [type, flags] : headers) {
        EXPECT_NE(type, "TLS") << "thread-local storage";
        EXPECT_FALSE(flags.find('W') != std::string::npos && flags.find('E') != std::string::npos)
            << type << " is writable and executable";
        if (type == "GNU_STACK") {
            stackSegment = true;
            EXPECT_EQ(flags, "RW") << "the library asks for an executable stack";
        }
    }
    // Without a GNU_STACK header the loader would give the process an executable stack.
    EXPECT_TRUE(stackSegment);
    // Relocations in code would make its pages writable while the loader patches them.
    EXPECT_EQ(run("readelf -dW " + library + " | grep -c TEXTREL"), "0\n");
}

} // namespace
