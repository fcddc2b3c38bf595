// SPDX-License-Identifier: BSD-3-Clause
// The WELL1024a record and its raw stream: the default seed, the published first outputs, a
// recurrence written out independently here over long streams, and how calls continue a stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "tests/support/random.h"
#include "zevra.h"

namespace {
using namespace zevra::test;

constexpr zev32u defaultSeed[32] = {
    0xB82D98AE, 0x0E383D9B, 0xB029FC23, 0x17EF0277, 0xAC12E5F8, 0x211DE462, 0x92F753F8, 0x1992D23E,
    0xF80886A4, 0xBAF351BF, 0x414C0DFF, 0xD3471E28, 0x5F4D98B6, 0x9CBF6187, 0x5A1D3B47, 0xD382697E,
    0x4758A1B0, 0x9E33ECC5, 0x952103FB, 0x3573531D, 0xA5109863, 0xD3AD17E8, 0x1C71529C, 0xC447A5C2,
    0x78A72138, 0x8FB243E8, 0x76AEEF6F, 0xA217DFF0, 0x505E0941, 0x7E226F23, 0x9991B643, 0x6A3D0819};

// The recurrence step by step, with plain modular index arithmetic.
struct ModelGenerator {
    zev32u s[32];
    unsigned i = 0;

    zev32u next()
    {
        const zev32u a = s[(i + 3) % 32], b = s[(i + 24) % 32], c = s[(i + 10) % 32], z0 = s[(i + 31) % 32];
        const zev32u z1 = s[i] ^ a ^ (a >> 8);
        const zev32u z2 = b ^ (b << 19) ^ c ^ (c << 14);
        s[i] = z1 ^ z2;
        i = (i + 31) % 32;
        s[i] = z0 ^ (z0 << 11) ^ z1 ^ (z1 << 7) ^ z2 ^ (z2 << 13);
        return s[i];
    }
};

TEST(WELL1024aGenerator, InitLoadsTheDefaultSeedAndIndexZero)
{
    zevRandom_WELL1024a record;
    std::memset(&record, 0xA5, sizeof record);
    ASSERT_EQ(zevRandom_WELL1024a_Init(&record), zevStatusOk);
    for (int n = 0; n < 32; ++n)
        EXPECT_EQ(record.state[n], defaultSeed[n]) << "S[" << n << "]";
    EXPECT_EQ(record.index, 0u);
    EXPECT_TRUE(sameRecord(seededRecord(defaultSeed), record));
}

TEST(WELL1024aGenerator, InitV32uCopiesTheSeedVerbatimAndResetsTheIndex)
{
    zev32u seed[32];
    for (int n = 0; n < 32; ++n)
        seed[n] = 0x01000193u * zev32u(n + 1) ^ 0xDEADBEEFu;
    zevRandom_WELL1024a record = defaultRecord();
    rawOutputs(record, 5); // the index is no longer 0
    ASSERT_EQ(zevRandom_WELL1024a_Init_V32u(&record, seed), zevStatusOk);
    EXPECT_EQ(std::memcmp(record.state, seed, sizeof seed), 0);
    EXPECT_EQ(record.index, 0u);
}

TEST(WELL1024aGenerator, FirstOutputsAfterInitAndTheIndexTheyLeave)
{
    const zev32u first[8] = {0x69DE5485, 0x8CE01664, 0xCF3351D9, 0xAD5463CB,
                             0xB7B282B2, 0x15F2241F, 0x663D3FF2, 0xC9EDF5AB};
    zevRandom_WELL1024a record = defaultRecord();
    for (int n = 0; n < 8; ++n) {
        zev32u output = 0;
        ASSERT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(&record, &output, 1), zevStatusOk);
        EXPECT_EQ(output, first[n]) << "output " << n;
        // The output is the word now at the index, which moves down by one and wraps.
        EXPECT_EQ(record.index, (32u - 1 - n) % 32) << "after output " << n;
        EXPECT_EQ(record.state[record.index], output);
    }
    EXPECT_EQ(record.index, 24u);
    rawOutputs(record, 24);
    EXPECT_EQ(record.index, 0u) << "32 steps bring the index back";
}

TEST(WELL1024aGenerator, LongStreamsFollowTheRecurrence)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        zevRandom_WELL1024a record = randomRecord(seed);
        ModelGenerator model;
        std::memcpy(model.s, record.state, sizeof model.s);
        const std::vector<zev32u> outputs = rawOutputs(record, 10007);
        for (std::size_t n = 0; n < outputs.size(); ++n)
            ASSERT_EQ(outputs[n], model.next()) << "seed " << seed << ", output " << n;
        EXPECT_EQ(std::memcmp(record.state, model.s, sizeof model.s), 0);
        EXPECT_EQ(record.index, model.i);
    }
}

// The raw export runs whole turns of 32 steps apart from the single steps before and after them:
// every starting index with every length around one, two and three turns.
TEST(WELL1024aGenerator, EveryStartingIndexAndLengthFollowsTheRecurrence)
{
    for (zev32u start = 0; start < 32; ++start) {
        for (std::size_t length : {1, 2, 30, 31, 32, 33, 34, 62, 63, 64, 65, 95, 96, 97, 127}) {
            zevRandom_WELL1024a record = randomRecord(start);
            record.index = start;
            ModelGenerator model;
            std::memcpy(model.s, record.state, sizeof model.s);
            model.i = start;
            const std::vector<zev32u> outputs = rawOutputs(record, length);
            for (std::size_t n = 0; n < length; ++n)
                ASSERT_EQ(outputs[n], model.next()) << "index " << start << ", length " << length << ", output " << n;
            EXPECT_EQ(std::memcmp(record.state, model.s, sizeof model.s), 0) << "index " << start << ", length " << length;
            EXPECT_EQ(record.index, model.i) << "index " << start << ", length " << length;
        }
    }
}

// 32 zero words are the one state the recurrence never leaves: every output would be 0. That seed
// is refused and nothing written; every other seed is the state as it stands, a single bit too.
TEST(WELL1024aGenerator, AnAllZeroSeedIsRefusedAndEveryOtherTakenAsItIs)
{
    const zev32u zeros[32] = {};
    zevRandom_WELL1024a record;
    std::memset(&record, 0x5A, sizeof record);
    const zevRandom_WELL1024a before = record;
    EXPECT_EQ(zevRandom_WELL1024a_Init_V32u(&record, zeros), zevStatusInvalidArgument);
    EXPECT_TRUE(sameRecord(record, before));

    for (const auto& [word, bit] : {std::pair{0, 0}, {31, 31}, {17, 5}}) {
        zev32u seed[32] = {};
        seed[word] = zev32u(1) << bit;
        zevRandom_WELL1024a seeded = before;
        ASSERT_EQ(zevRandom_WELL1024a_Init_V32u(&seeded, seed), zevStatusOk) << word << " " << bit;
        EXPECT_EQ(std::memcmp(seeded.state, seed, sizeof seed), 0);
        EXPECT_EQ(seeded.index, 0u);
        // The stream leaves zero behind within a turn.
        const std::vector<zev32u> outputs = rawOutputs(seeded, 64);
        EXPECT_NE(std::count(outputs.begin(), outputs.end(), 0u), 64) << word << " " << bit;
    }
}

TEST(WELL1024aGenerator, SplitCallsContinueOneStream)
{
    zevRandom_WELL1024a whole = randomRecord(7), split = whole;
    const std::vector<zev32u> expected = rawOutputs(whole, 1000);
    std::vector<zev32u> outputs(1000, 0);
    std::size_t done = 0;
    for (std::size_t part : {3, 5, 0, 1, 31, 32, 33, 64, 0, 200, 631}) {
        ASSERT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(&split, outputs.data() + done, part), zevStatusOk);
        done += part;
    }
    ASSERT_EQ(done, outputs.size());
    EXPECT_EQ(outputs, expected);
    EXPECT_TRUE(sameRecord(split, whole));
}

TEST(WELL1024aGenerator, ACopiedRecordContinuesTheSameStream)
{
    zevRandom_WELL1024a record = randomRecord(11);
    rawOutputs(record, 45);
    alignas(64) unsigned char elsewhere[sizeof(zevRandom_WELL1024a) + 4];
    std::memcpy(elsewhere + 4, &record, sizeof record);
    auto* copy = reinterpret_cast<zevRandom_WELL1024a*>(elsewhere + 4);
    const std::vector<zev32u> expected = rawOutputs(record, 100);
    EXPECT_EQ(rawOutputs(*copy, 100), expected);
    EXPECT_TRUE(sameRecord(*copy, record));
}

// A record whose index no initialisation produced is read as its index modulo 32, and nothing
// outside its 32 words and its index is read or written.
TEST(WELL1024aGenerator, AnIndexOutOfRangeIsTakenModulo32)
{
    struct Guarded {
        zev32u before[64];
        zevRandom_WELL1024a record;
        zev32u after[64];
    };
    for (zev32u index : {32u, 45u, 63u, 1000u, 0x80000005u, 0xFFFFFFFFu}) {
        Guarded guarded;
        std::memset(&guarded, 0x5A, sizeof guarded);
        guarded.record = randomRecord(index);
        guarded.record.index = index;
        Guarded before = guarded;

        zevRandom_WELL1024a reduced = guarded.record;
        reduced.index = index % 32;
        const std::vector<zev32u> expected = rawOutputs(reduced, 77);
        EXPECT_EQ(rawOutputs(guarded.record, 77), expected) << "index " << index;
        EXPECT_TRUE(sameRecord(guarded.record, reduced)) << "index " << index;
        EXPECT_EQ(std::memcmp(guarded.before, before.before, sizeof before.before), 0) << "index " << index;
        EXPECT_EQ(std::memcmp(guarded.after, before.after, sizeof before.after), 0) << "index " << index;
    }
}

} // namespace
