// SPDX-License-Identifier: BSD-3-Clause
// The digest of every computational export's outputs on the digest corpus
// (support/digest_corpus.h), through the library as a program links it (libzevra.so, zevra.dll),
// against the digests of tests/data/digests.txt: the Linux and the Windows build check the same
// constants, so that a result bit that differs on either side fails.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <map>
#include <string>

#include "base/computational_exports.h"
#include "tests/support/digest_corpus.h"
#include "zevra.h"

namespace {
using zevra::test::digest::digestOf;
using zevra::test::digest::kindOf;

std::string hex(uint64_t value)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Each export's digest against the stored one; a difference prints what this build gives, in the
// file's own lines.
void expectStoredDigests(bool math)
{
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    const std::map<std::string, uint64_t> stored = zevra::test::digest::storedDigests(ZEVRA_DIGESTS_PATH);
    EXPECT_EQ(stored.size(), zevra::computationalExportCount) << ZEVRA_DIGESTS_PATH;
    std::string lines;
    std::size_t checked = 0;
#define ZEVRA_CHECK(name, family, operation, shape, ...)                                        \
    if ((std::string_view(#family) == "Math") == math) {                                        \
        const uint64_t digest = digestOf(#name, kindOf(zevra::ExportShape::shape, #operation), &::name); \
        lines += std::string(#name) + " " + hex(digest) + "\n";                                 \
        const auto found = stored.find(#name);                                                  \
        if (found == stored.end())                                                              \
            ADD_FAILURE() << #name << " has no digest in " << ZEVRA_DIGESTS_PATH;               \
        else                                                                                    \
            EXPECT_EQ(hex(digest), hex(found->second)) << #name;                                \
        ++checked;                                                                              \
    }
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_CHECK)
#undef ZEVRA_CHECK
    EXPECT_EQ(checked, math ? 4u : 50u);
    if (::testing::Test::HasFailure())
        ADD_FAILURE() << "this build's digests:\n" << lines;
}

TEST(Digest, EveryCoreExportGivesTheStoredDigest)
{
    expectStoredDigests(false);
}

// On a processor with FMA4, whose operating system saves the AVX registers, the Bulldozer rows of
// the Math functions run, and their fused steps may change a last bit anywhere.
TEST(Digest, EveryMathExportGivesTheStoredDigest)
{
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    zev64u simd = 0, system = 0;
    ASSERT_EQ(zevLibrary_GetCpuSimdFeatures(&simd), zevStatusOk);
    ASSERT_EQ(zevLibrary_GetCpuSystemFeatures(&system), zevStatusOk);
    if ((simd & ZEV_FEATURE_MASK(zevX86SimdFeatureFMA4)) && (system & ZEV_FEATURE_MASK(zevX86SystemFeatureAVX)))
        GTEST_SKIP() << "this processor runs the fused Bulldozer rows of the Math functions, whose digests differ";
    expectStoredDigests(true);
}

} // namespace
