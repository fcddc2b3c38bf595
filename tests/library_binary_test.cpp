// What libzevra.so is as a file: exactly the public functions exported, each computational entry
// point a single indirect jump, libc its only dependency, and no code that runs at load time.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "library/computational_exports.h"
#include "tests/support/command.h"

namespace {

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
    const std::regex declaration(R"(ZEV_API[^;(]*\b(zev\w+)\s*\()");
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(source.begin(), source.end(), declaration); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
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

TEST(SharedLibrary, ExportsExactlyThePublicFunctions)
{
    const std::set<std::string> declared = declaredFunctions();
    ASSERT_EQ(declared.size(), 91u);
    const std::set<std::string> exported = lines(run("nm -D --defined-only --format=just-symbols " + library));
    EXPECT_EQ(exported, declared);
}

TEST(SharedLibrary, EveryComputationalEntryPointIsOneIndirectJump)
{
    // nm -S gives each symbol's size: a `jmp *disp32(%rip)` is 6 bytes and nothing follows it.
    std::map<std::string, std::string> sizes;
    std::istringstream table(run("nm -D -S --defined-only " + library));
    for (std::string address, size, type, name; table >> address >> size >> type >> name;)
        sizes[name] = size;

    const std::regex indirectJump(R"(^\s*[0-9a-f]+:\s+jmp\s+\*0x[0-9a-f]+\(%rip\))");
    int checked = 0;
#define CHECK(name)                                                                                  \
    {                                                                                                     \
        EXPECT_EQ(std::stoul(sizes[#name], nullptr, 16), 6u) << #name;                                   \
        const std::string code = run("objdump -d --no-show-raw-insn --disassemble=" #name " " + library); \
        const std::string first = code.substr(code.find(">:\n") + 3);                                    \
        EXPECT_TRUE(std::regex_search(first.substr(0, first.find('\n')), indirectJump)) << #name << "\n" << code; \
        ++checked;                                                                                        \
    }
    ZEVRA_COMPUTATIONAL_EXPORTS(CHECK)
#undef CHECK
    EXPECT_EQ(checked, 54);
}

TEST(SharedLibrary, NeedsOnlyLibcAndCallsNothingThatAllocatesOrStartsThreads)
{
    if (sanitizers)
        GTEST_SKIP() << "built with -fsanitize=" << sanitizers << ": libzevra.so needs and calls the sanitizer runtimes";
    EXPECT_EQ(lines(run("readelf -d " + library + " | sed -n 's/.*(NEEDED).*\\[\\(.*\\)\\]/\\1/p'")),
              std::set<std::string>{"libc.so.6"});
    EXPECT_EQ(run("readelf -d " + library + " | sed -n 's/.*(SONAME).*\\[\\(.*\\)\\]/\\1/p'"), "libzevra.so.0\n");

    // Everything the library takes from outside; the weak toolchain symbols are crt's own. clang
    // calls bcmp for a memcmp that is only tested for equality.
    const std::set<std::string> allowed = {
        "__cxa_finalize", "_ITM_deregisterTMCloneTable", "_ITM_registerTMCloneTable", "__gmon_start__",
        "sched_getaffinity", "__sched_cpucount", "sysconf", "clock_gettime", "memcpy", "memmove", "memset", "memcmp", "bcmp"};
    for (const std::string& symbol : lines(run("nm -D --undefined-only --format=just-symbols " + library + " | sed 's/@.*//'")))
        EXPECT_TRUE(allowed.count(symbol)) << symbol;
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
}

} // namespace
