// SPDX-License-Identifier: BSD-3-Clause
// The objects of the lanes types, as nm and objdump show them: nothing shared between files
// built for other instruction sets, and the two builds of a Bulldozer source, with FMA4 and as
// its FMA3 twin; and a twin linked for every Bulldozer row, found by the weak declarations of
// every export's twin (measure/fma3_twins.h), which only ELF has.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "measure/fma3_twins.h"
#include "tests/support/command.h"
#include "tests/support/pattern.h"

namespace {

// The files built for other instruction sets define no weak or unique symbols, in any build type:
// the linker would keep one copy of each for the whole program, perhaps the one compiled for AVX2
// or FMA4.
TEST(Lanes, FilesBuiltForOtherInstructionSetsShareNoCode)
{
    std::istringstream symbols(zevra::test::commandOutput("nm -A -C --defined-only " ZEVRA_LANES_OBJECTS " " ZEVRA_FMA4_LANES_OBJECTS
                                                          " " ZEVRA_FMA3_TWIN_OBJECTS));
    const zevra::test::Pattern line(R"(^([^:]+):[0-9a-f]* ([A-Za-z]) (.*)$)");
    int defined = 0;
    for (std::string text; std::getline(symbols, text);)
        if (const auto match = line.match(text)) {
            ++defined;
            const std::string& type = (*match)[2];
            if (type == "W" || type == "V" || type == "u")
                ADD_FAILURE() << (*match)[1] << " defines the weak or unique symbol " << (*match)[3];
        }
    EXPECT_GT(defined, 0);
}

// The mnemonics of the fused multiply-adds in an object file's code: FMA4's four-operand
// VFMADDPD and its kin, or FMA3's VFMADD213PD and its kin.
struct FusedSteps {
    int fma4 = 0, fma3 = 0;
    std::string functions;
};

FusedSteps fusedSteps(const std::string& objects)
{
    FusedSteps steps;
    std::istringstream code(zevra::test::commandOutput("objdump -d --no-show-raw-insn -C " + objects));
    const zevra::test::Pattern fma4(R"(\svfn?m(add|sub)(ps|pd|ss|sd)\s)"), fma3(R"(\svfn?m(add|sub)(132|213|231)(ps|pd|ss|sd)\s)");
    const zevra::test::Pattern function(R"(^[0-9a-f]+ <(zevra::[^(>]*)[(>])");
    for (std::string line; std::getline(code, line);) {
        steps.fma4 += fma4.found(line);
        steps.fma3 += fma3.found(line);
        if (const auto match = function.search(line))
            steps.functions += (*match)[1] + "\n";
    }
    return steps;
}

// The lanes of the Bulldozer kernels, built like a Bulldozer kernel: the library's build fuses
// with FMA4 in zevra::bulldozer, the twin with FMA3 in zevra::bulldozer_fma3, and neither has the
// other's instructions.
TEST(Fma3Twin, IsTheBulldozerSourceWithFma3AndItsOwnNamespace)
{
    const FusedSteps kernel = fusedSteps(ZEVRA_FMA4_LANES_OBJECTS);
    const FusedSteps twin = fusedSteps(ZEVRA_FMA3_TWIN_OBJECTS);
    EXPECT_GT(kernel.fma4, 0);
    EXPECT_EQ(kernel.fma3, 0);
    EXPECT_GT(twin.fma3, 0);
    EXPECT_EQ(twin.fma4, 0);
    EXPECT_NE(kernel.functions.find("zevra::bulldozer::checkAvxFmaLanes"), std::string::npos) << kernel.functions;
    EXPECT_NE(twin.functions.find("zevra::bulldozer_fma3::checkAvxFmaLanes"), std::string::npos) << twin.functions;
}

// Every Bulldozer row of the dispatch tables can be tested through its twin.
template <class Function>
void expectTwin(const char* name, zevra::DispatchTable<Function> table, Function* twin, int& rows)
{
    for (const auto& row : table)
        if (row.kind->generation == &zevra::generations::bulldozer) {
            ++rows;
            EXPECT_TRUE(twin != nullptr && twin != row.implementation) << name << " has no FMA3 twin";
        }
}

TEST(Fma3Twin, EveryBulldozerRowHasOne)
{
    int rows = 0;
#define CHECK(name, ...) expectTwin(#name, zevra::tables::name, &zevra::bulldozer_fma3::name, rows);
    ZEVRA_COMPUTATIONAL_EXPORTS(CHECK)
#undef CHECK
    EXPECT_GT(rows, 0);
}

} // namespace
