// SPDX-License-Identifier: BSD-3-Clause
// Generator records for the tests of the zevRandom_* functions: set up, compared, and read as
// the raw stream that every distribution draws from.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "zevra.h"

namespace zevra::test {

inline zevRandom_WELL1024a defaultRecord()
{
    zevRandom_WELL1024a record;
    EXPECT_EQ(zevRandom_WELL1024a_Init(&record), zevStatusOk);
    return record;
}

inline zevRandom_WELL1024a seededRecord(const zev32u (&seed)[32])
{
    zevRandom_WELL1024a record;
    EXPECT_EQ(zevRandom_WELL1024a_Init_V32u(&record, seed), zevStatusOk);
    return record;
}

// A record from 32 words drawn by std::mt19937 from the given seed.
inline zevRandom_WELL1024a randomRecord(uint32_t seed)
{
    std::mt19937 words(seed);
    zev32u table[32];
    for (zev32u& word : table)
        word = zev32u(words());
    return seededRecord(table);
}

inline bool sameRecord(const zevRandom_WELL1024a& a, const zevRandom_WELL1024a& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The next count raw outputs of record, which advances by count steps.
inline std::vector<zev32u> rawOutputs(zevRandom_WELL1024a& record, std::size_t count)
{
    std::vector<zev32u> outputs(count);
    EXPECT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(&record, outputs.data(), count), zevStatusOk);
    return outputs;
}

// A record whose first raw output is the given word: of the words the first step reads only S[0]
// is nonzero, so that step computes S[0] ^ (S[0] << 7), which is inverted here seven bits at a
// time. S[1], which the first step does not read, is 1: no seed is all zero, even for an output
// of 0.
inline zevRandom_WELL1024a recordWithFirstOutput(zev32u output)
{
    zev32u seed[32] = {};
    zev32u word = output;
    for (int round = 0; round < 5; ++round)
        word = output ^ (word << 7);
    seed[0] = word;
    seed[1] = 1;
    return seededRecord(seed);
}

} // namespace zevra::test
