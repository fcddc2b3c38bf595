// SPDX-License-Identifier: BSD-3-Clause
// The implementations of an export as the accuracy test, zevra-accuracy and the benchmarks take
// them from its dispatch table: the generic row first, then every tuned row in table order, a
// Bulldozer row as its FMA3 twin, and the rows this machine cannot run named with the reason.
#include <gtest/gtest.h>

#include "library/implementations.h"
#include "measure/math_functions.h"

namespace {
using namespace zevra::measure;
using zevra::DispatchEntry;
namespace rows = zevra::rows;

zevStatus tuned(const zev64f*, zev64f*, zevSize) { return zevStatusOk; }
zevStatus fma4(const zev64f*, zev64f*, zevSize) { return zevStatusOk; }
zevStatus twin(const zev64f*, zev64f*, zevSize) { return zevStatusOk; }
zevStatus portable(const zev64f*, zev64f*, zevSize) { return zevStatusOk; }

constexpr DispatchEntry<MathFunction> rowsOfTable[] = {
    {tuned, &rows::NehalemSSE4_1}, {fma4, &rows::BulldozerFMA4}, {portable, &rows::Portable}};
constexpr zevra::DispatchTable<MathFunction> table{rowsOfTable};

TEST(ImplementationList, GenericRowFirstThenTheTunedRowsWithTheBulldozerRowAsItsTwin)
{
    const auto found = implementationsOf(table, twin);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "portable");
    EXPECT_EQ(found[0].function, portable);
    EXPECT_EQ(found[1].name, "Nehalem SSE4.1");
    EXPECT_EQ(found[1].function, thisMachineRuns("sse4.1") ? tuned : nullptr);
    if (runsOnThisMachine(table[1])) {
        EXPECT_EQ(found[2].name, "Bulldozer FMA4");
        EXPECT_EQ(found[2].function, fma4);
    } else {
        EXPECT_EQ(found[2].name, "Bulldozer FMA4 (FMA3 twin)");
        EXPECT_EQ(found[2].function, thisMachineRuns("fma") ? twin : nullptr);
    }
}

TEST(ImplementationList, ABulldozerRowWithoutTwinIsListedAsNotRun)
{
    if (runsOnThisMachine(table[1]))
        GTEST_SKIP() << "this machine runs FMA4 kernels themselves";
    const auto found = implementationsOf(table, static_cast<MathFunction*>(nullptr));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[2].function, nullptr);
    EXPECT_EQ(found[2].whyNot, "no FMA3 twin linked");
}

// The real tables: each Math export's list starts with its portable implementation, and the
// Core tables, which have Nehalem rows that every x86-64 machine runs, list those as well.
TEST(ImplementationList, TheMathTablesStartWithTheirPortableImplementation)
{
#define ZEVRA_PORTABLE(exportName, ...) zevra::portable::exportName,
    MathFunction* const portables[] = {ZEVRA_MATH_FUNCTIONS(ZEVRA_PORTABLE)};
#undef ZEVRA_PORTABLE
    ASSERT_EQ(std::size(portables), std::size(mathExports));
    for (std::size_t i = 0; i < std::size(mathExports); ++i) {
        const auto found = runnableImplementationsOf(mathExports[i]);
        ASSERT_FALSE(found.empty());
        EXPECT_EQ(found[0].function, portables[i]) << mathExports[i].exportName;
        EXPECT_EQ(found[0].name, "portable");
    }
    // No Bulldozer row, so no twin to give.
    const auto add = implementationsOf(zevra::tables::zevCore_Add_V32fV32f_V32f, static_cast<decltype(&::zevCore_Add_V32fV32f_V32f)>(nullptr));
    ASSERT_GE(add.size(), 2u);
    EXPECT_EQ(add[1].name, "Nehalem SSE");
    EXPECT_EQ(add[1].function, zevra::nehalem::zevCore_Add_V32fV32f_V32f);
}

} // namespace
