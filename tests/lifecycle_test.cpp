// SPDX-License-Identifier: BSD-3-Clause
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/streaming.h"
#include "cpu/processor_info.h"
#include "library/slots.h"
#include "zevra.h"

namespace {

// The version this build was configured with (VERSION and the release name of CMakeLists.txt).
TEST(Lifecycle, VersionIsTheBuildsAtOneAddress)
{
    const zevLibraryVersion* version = zevLibrary_GetVersion();
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->major, zev32u{ZEVRA_VERSION_MAJOR});
    EXPECT_EQ(version->minor, zev32u{ZEVRA_VERSION_MINOR});
    EXPECT_EQ(version->patchLevel, zev32u{ZEVRA_VERSION_PATCH});
    EXPECT_EQ(version->build, zev32u{ZEVRA_BUILD_NUMBER});
    EXPECT_EQ(std::string(version->releaseName), ZEVRA_RELEASE_NAME);
    // The pointers are compared, not the fields: a second call has to return the same object, not
    // an equal copy.
    EXPECT_EQ(zevLibrary_GetVersion(), version);
}

// Both globals are copied after the first call and compared byte for byte after the second, so a
// repeated call may rewrite them but must arrive at the same contents.
TEST(Lifecycle, RepeatedInitGivesTheSameDescriptionAndSlots)
{
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    const zevra::Slots first = zevra::slots;
    const zevra::ProcessorInfo described = zevra::processorInfo;
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    EXPECT_EQ(std::memcmp(&first, &zevra::slots, sizeof first), 0);
    EXPECT_EQ(std::memcmp(&described, &zevra::processorInfo, sizeof described), 0);
}

TEST(Lifecycle, ReleaseChangesNothing)
{
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    const zevra::Slots before = zevra::slots;
    const zevra::ProcessorInfo described = zevra::processorInfo;
    EXPECT_EQ(zevLibrary_Release(), zevStatusOk);
    // The copies were taken before the release, so a slot that it cleared or redirected would show
    // here.
    EXPECT_EQ(std::memcmp(&before, &zevra::slots, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&described, &zevra::processorInfo, sizeof described), 0);

    // Still initialised: the exports keep working.
    const zev32u x[2] = {1, 2}, y[2] = {3, 4};
    // Starts at zero, so the sums 4 and 6 can only come from the call.
    zev32u sum[2] = {};
    EXPECT_EQ(zevCore_Add_V32uV32u_V32u(x, y, sum, 2), zevStatusOk);
    EXPECT_EQ(sum[0], 4u);
    EXPECT_EQ(sum[1], 6u);
}

// Outputs stream from half the last-level cache that the library describes on: level 3, or level
// 2 where there is none; without either, never.
TEST(ThisMachine, OutputsStreamBeyondHalfTheLastLevelCache)
{
    // Zero is overwritten by a working init, so the check below cannot pass on a value left by an
    // earlier test in this process.
    zevra::streamingThreshold = 0;
    ASSERT_EQ(zevLibrary_Init(), zevStatusOk);
    zev32u level2 = 0, level3 = 0;
    ASSERT_EQ(zevLibrary_GetCpuDataCacheSize(2, &level2), zevStatusOk);
    ASSERT_EQ(zevLibrary_GetCpuDataCacheSize(3, &level3), zevStatusOk);
    const zev32u last = level3 ? level3 : level2;
    // A last level of 32 MiB gives 16777216; with no cache the threshold is the largest zevSize,
    // which no size exceeds.
    EXPECT_EQ(zevra::streamingThreshold, last ? zevSize(last / 2) : ~zevSize(0));
    EXPECT_FALSE(zevra::streams(last / 2));
    // The boundary is exclusive: half the cache does not stream, one more does. Without a cache
    // this asks about size 1 and expects false.
    EXPECT_EQ(zevra::streams(zevSize(last) / 2 + 1), last != 0);
}

} // namespace
