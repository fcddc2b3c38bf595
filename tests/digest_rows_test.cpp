// SPDX-License-Identifier: BSD-3-Clause
// The digest corpus (support/digest_corpus.h) on every row of every dispatch table that this
// machine runs, and on the FMA3 twins of the Bulldozer reductions: each gives the digest of
// tests/data/digests.txt, which digest_test.cpp checks through the shared library. So the stored
// digests are the portable implementations' own, and the corpus holds only inputs whose results
// the library fixes for every row.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "library/dispatch_tables.h"
#include "library/implementations.h"
#include "measure/fma3_twins.h"
#include "measure/implementations.h"
#include "tests/support/digest_corpus.h"

namespace {
using zevra::test::digest::digestOf;
using zevra::test::digest::Kind;
using zevra::test::digest::kindOf;

template <class Function>
void expectDigest(const std::map<std::string, uint64_t>& stored, const char* name, zevra::test::digest::Kind kind,
                  const std::string& row, Function* function, std::size_t& rows)
{
    ++rows;
    const auto found = stored.find(name);
    ASSERT_NE(found, stored.end()) << name << " has no digest in " << ZEVRA_DIGESTS_PATH;
    EXPECT_EQ(digestOf(name, kind, function), found->second) << name << ", " << row;
}

TEST(DigestCorpus, EveryRowThisMachineRunsGivesTheStoredDigest)
{
    const std::map<std::string, uint64_t> stored = zevra::test::digest::storedDigests(ZEVRA_DIGESTS_PATH);
    std::size_t rows = 0;
#define ZEVRA_CHECK(exportName, family, operation, shape, ...)                                    \
    for (const auto& row : zevra::measure::runnableImplementationsOf(                                \
             zevra::tables::exportName, static_cast<decltype(&::exportName)>(nullptr)))             \
        expectDigest(stored, #exportName, kindOf(zevra::ExportShape::shape, #operation), row.name,   \
                     row.function, rows);
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_CHECK)
#undef ZEVRA_CHECK
    EXPECT_GE(rows, 54u);
}

// Fused, and adding in an order of their own: the exact inputs give them the same sums.
TEST(DigestCorpus, TheFusedBulldozerReductionsGiveTheStoredDigest)
{
    if (!zevra::measure::thisMachineRuns("fma"))
        GTEST_SKIP() << "this machine lacks FMA3, which the FMA3 twins need";
    const std::map<std::string, uint64_t> stored = zevra::test::digest::storedDigests(ZEVRA_DIGESTS_PATH);
    std::size_t rows = 0;
    expectDigest(stored, "zevCore_DotProduct_V32fV32f_S32f", Kind::reduction, "Bulldozer (FMA3 twin)",
                 &zevra::bulldozer_fma3::zevCore_DotProduct_V32fV32f_S32f, rows);
    expectDigest(stored, "zevCore_DotProduct_V64fV64f_S64f", Kind::reduction, "Bulldozer (FMA3 twin)",
                 &zevra::bulldozer_fma3::zevCore_DotProduct_V64fV64f_S64f, rows);
    expectDigest(stored, "zevCore_SumSquares_V32f_S32f", Kind::reduction, "Bulldozer (FMA3 twin)",
                 &zevra::bulldozer_fma3::zevCore_SumSquares_V32f_S32f, rows);
    expectDigest(stored, "zevCore_SumSquares_V64f_S64f", Kind::reduction, "Bulldozer (FMA3 twin)",
                 &zevra::bulldozer_fma3::zevCore_SumSquares_V64f_S64f, rows);
}

} // namespace
