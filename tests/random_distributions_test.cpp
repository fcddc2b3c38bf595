// SPDX-License-Identifier: BSD-3-Clause
// The uniform distributions: their published first values, models of each algorithm built here
// on the raw stream (which also fix how many steps every value takes), and statistical checks
// with fixed seeds that a biased reduction or a wrong scale would fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>
#include <vector>

#include "tests/support/random.h"
#include "tests/support/values.h"
#include "zevra.h"

namespace {
using namespace zevra::test;

// ---------------------------------------------------------------------------------------------
// First values after zevRandom_WELL1024a_Init, as bit patterns.

struct FirstValues {
    const char* name;
    std::vector<uint64_t> expected;
    std::vector<uint64_t> (*generate)(zevRandom_WELL1024a*, std::size_t);
};

template <class T, class Bound>
std::vector<uint64_t> patternsOf(zevStatus (*function)(zevRandom_WELL1024a*, Bound, Bound, T*, zevSize),
                                 zevRandom_WELL1024a* record, Bound low, Bound high, std::size_t count)
{
    std::vector<T> values(count);
    EXPECT_EQ(function(record, low, high, values.data(), count), zevStatusOk);
    std::vector<uint64_t> patterns;
    for (T value : values)
        patterns.push_back(uint64_t(bitsOf(value)));
    return patterns;
}

const FirstValues firstValues[] = {
    {"integers in [0, 9]", {4, 5, 8, 6, 7, 0, 3, 7, 1, 2},
     [](zevRandom_WELL1024a* r, std::size_t n) {
         return patternsOf(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u, r, 0u, 9u, n);
     }},
    {"integers in [0, 7]", {5, 4, 1, 3, 2, 7, 2, 3, 6, 5},
     [](zevRandom_WELL1024a* r, std::size_t n) {
         return patternsOf(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u, r, 0u, 7u, n);
     }},
    {"integers in [0, 0xFFFFFFFF]",
     {0x69DE5485, 0x8CE01664, 0xCF3351D9, 0xAD5463CB, 0xB7B282B2, 0x15F2241F, 0x663D3FF2, 0xC9EDF5AB},
     [](zevRandom_WELL1024a* r, std::size_t n) {
         return patternsOf(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u, r, 0u, 0xFFFFFFFFu, n);
     }},
    {"FPUniform zev32f in [1, 2]", {0x3FB509AF, 0x3FC69354, 0x3FE7CD8F, 0x3FD6D59C},
     [](zevRandom_WELL1024a* r, std::size_t n) {
         return patternsOf(zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f, r, 1.0f, 2.0f, n);
     }},
    {"FPUniform zev32f in [-1, 1]", {0x8A90D5BE, 0x06F00B31, 0x2819A8EB, 0x172A31E4},
     [](zevRandom_WELL1024a* r, std::size_t n) {
         return patternsOf(zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f, r, -1.0f, 1.0f, n);
     }},
    {"FPUniform zev64f in [1, 2]", {0x3FF8CE8E4F2B909E, 0x3FFAD5F39BF6B2A0, 0x3FF15F38357ED315},
     [](zevRandom_WELL1024a* r, std::size_t n) {
         return patternsOf(zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f, r, 1.0, 2.0, n);
     }},
    {"Uniform zev32f Acc32 in [0, 1]", {0x3ED3BCA9, 0x3F0CE016, 0x3F4F3352, 0x3F2D5464},
     [](zevRandom_WELL1024a* r, std::size_t n) {
         return patternsOf(zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32, r, 0.0f, 1.0f, n);
     }},
    {"Uniform zev64f Acc32 in [0, 1]", {0x3FDA779521400000, 0x3FE19C02CC800000, 0x3FE9E66A3B200000, 0x3FE5AA8C79600000},
     [](zevRandom_WELL1024a* r, std::size_t n) {
         return patternsOf(zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32, r, 0.0, 1.0, n);
     }},
    {"Uniform zev64f Acc64 in [0, 1]", {0x3FE19C02CC8D3BCB, 0x3FE5AA8C7979E66A, 0x3FB5F2241FB7B283, 0x3FE93DBEB56CC7A8},
     [](zevRandom_WELL1024a* r, std::size_t n) {
         return patternsOf(zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64, r, 0.0, 1.0, n);
     }},
};

TEST(UniformDistributions, FirstValuesAfterInit)
{
    for (const FirstValues& row : firstValues) {
        zevRandom_WELL1024a record = defaultRecord();
        EXPECT_EQ(row.generate(&record, row.expected.size()), row.expected) << row.name;
    }
}

TEST(UniformDistributions, TheFirstTwo64BitDrawsPutTheSecondOutputHigh)
{
    // On [1, 2] c = 2^52 + 1 and q = 4095: each value is the bit pattern of 1.0 plus draw / q.
    zevRandom_WELL1024a record = defaultRecord();
    const std::vector<uint64_t> values = patternsOf(zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f, &record, 1.0, 2.0, 2);
    const uint64_t draws[2] = {0x8CE0166469DE5485, 0xAD5463CBCF3351D9};
    for (int n = 0; n < 2; ++n)
        EXPECT_EQ(values[n] - 0x3FF0000000000000, draws[n] / 4095) << "draw " << n;
}

// ---------------------------------------------------------------------------------------------
// Models on the raw stream. Each export runs on one copy of a record; the model reads the raw
// outputs of another copy, one at a time, and in the end the export's record must equal the
// model's record advanced by exactly the steps the model consumed.

class RawStream {
public:
    explicit RawStream(const zevRandom_WELL1024a& record) : start_(record) {}

    zev32u next32()
    {
        if (position_ == outputs_.size()) {
            zevRandom_WELL1024a record = start_;
            outputs_ = rawOutputs(record, outputs_.size() * 2 + 4096);
        }
        return outputs_[position_++];
    }
    zev64u next64()
    {
        const zev64u low = next32();
        return (zev64u(next32()) << 32) | low;
    }
    // The record after the steps consumed so far.
    zevRandom_WELL1024a record() const
    {
        zevRandom_WELL1024a record = start_;
        rawOutputs(record, position_);
        return record;
    }

private:
    zevRandom_WELL1024a start_;
    std::vector<zev32u> outputs_;
    std::size_t position_ = 0;
};

// floor(raw / q) over c outcomes, with q = floor(2^W / c) and every raw value from q * c up
// rejected; a power of two (c = 0 standing for 2^W) takes raw modulo c. W-bit arithmetic is
// done in 128 bits here.
template <class Word, class Draw>
Word modelOffset(Word count, Draw draw)
{
    const unsigned __int128 range = (unsigned __int128)1 << (8 * sizeof(Word));
    const unsigned __int128 c = count == 0 ? range : count;
    if ((c & (c - 1)) == 0)
        return Word(draw() % c);
    const unsigned __int128 q = range / c;
    for (;;) {
        const unsigned __int128 raw = draw();
        if (raw < q * c)
            return Word(raw / q);
    }
}

template <class Float>
using Bits = std::conditional_t<sizeof(Float) == 4, uint32_t, uint64_t>;

template <class Float>
Bits<Float> modelKey(Float value)
{
    const Bits<Float> sign = Bits<Float>(1) << (8 * sizeof(Float) - 1), bits = std::bit_cast<Bits<Float>>(value);
    return (bits & sign) ? Bits<Float>(~bits) : Bits<Float>(bits ^ sign);
}

template <class Float>
Float modelFromKey(Bits<Float> key)
{
    const Bits<Float> sign = Bits<Float>(1) << (8 * sizeof(Float) - 1);
    return std::bit_cast<Float>(key >= sign ? Bits<Float>(key ^ sign) : Bits<Float>(~key));
}

constexpr std::size_t modelCount = 3001;

struct IntegerRange {
    zev32u low, high;
};

TEST(UniformDistributions, IntegersFollowTheUnbiasedReduction)
{
    const IntegerRange ranges[] = {
        {0, 9},          {1000, 1006},       {0, 7},         {12, 12 + 1023}, {0, 0xFFFFFFFF}, {0, 1},
        {0xFFFFFFFE, 0xFFFFFFFF}, {1, 0xFFFFFFFF}, // c = 2^32 - 1: q = 1, t = 2^32 - 1
        {0, 0x80000000},                           // c = 2^31 + 1: almost half rejected
        {7, 7 + 0xC0000000},                       // c = 3 * 2^30 + 1
        {0, 0x7FFFFFFF},                           // c = 2^31
        {0, 0x55555555},                           // c = 0x55555556: q = 3
    };
    for (uint32_t seed : {1u, 2u}) {
        for (const IntegerRange& range : ranges) {
            zevRandom_WELL1024a record = randomRecord(seed);
            RawStream raw(record);
            std::vector<zev32u> values(modelCount);
            ASSERT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(&record, range.low, range.high,
                                                                                values.data(), modelCount),
                      zevStatusOk);
            const zev32u count = range.high - range.low + 1;
            for (std::size_t n = 0; n < modelCount; ++n) {
                const zev32u expected = range.low + modelOffset<zev32u>(count, [&] { return raw.next32(); });
                ASSERT_EQ(values[n], expected) << "[" << range.low << ", " << range.high << "] value " << n;
            }
            EXPECT_TRUE(sameRecord(record, raw.record())) << "[" << range.low << ", " << range.high << "]";
        }
    }
}

template <class Float>
struct Interval {
    Float low, high;
};

template <class Float>
void checkRepresentable(zevStatus (*function)(zevRandom_WELL1024a*, Float, Float, Float*, zevSize))
{
    using L = std::numeric_limits<Float>;
    const Interval<Float> intervals[] = {
        {1, 2},
        {-1, 1},
        {-L::max(), L::max()}, // nearly 2^W keys: q = 1
        {-L::denorm_min(), L::denorm_min()},
        {-0.0, L::min()},
        {L::max() / 3, L::max()},
        {Float(-3.5), Float(-3.25)},
        {Float(1e-30), Float(7e25)},
    };
    for (const Interval<Float>& interval : intervals) {
        zevRandom_WELL1024a record = randomRecord(3);
        RawStream raw(record);
        std::vector<Float> values(modelCount);
        ASSERT_EQ(function(&record, interval.low, interval.high, values.data(), modelCount), zevStatusOk);
        const Bits<Float> lowKey = modelKey(interval.low);
        const Bits<Float> count = Bits<Float>(modelKey(interval.high) - lowKey + 1);
        for (std::size_t n = 0; n < modelCount; ++n) {
            const Bits<Float> offset = modelOffset<Bits<Float>>(count, [&] {
                if constexpr (sizeof(Float) == 4)
                    return raw.next32();
                else
                    return raw.next64();
            });
            const Float expected = modelFromKey<Float>(Bits<Float>(lowKey + offset));
            ASSERT_EQ(bitsOf(values[n]), bitsOf(expected)) << "[" << interval.low << ", " << interval.high << "] value " << n;
            ASSERT_TRUE(interval.low <= values[n] && values[n] <= interval.high);
        }
        EXPECT_TRUE(sameRecord(record, raw.record())) << "[" << interval.low << ", " << interval.high << "]";
    }
}

TEST(UniformDistributions, FPUniformFollowsTheOrderedKeys)
{
    checkRepresentable<zev32f>(zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f);
    checkRepresentable<zev64f>(zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f);
}

// The 64-bit draw as the Acc64 export converts it: the low 63 bits rounded, then 2^63 added and
// rounded again.
double twoStepConversion(uint64_t u)
{
    double d = double(int64_t(u & 0x7FFFFFFFFFFFFFFF));
    if (u >> 63)
        d = d + 0x1p63;
    return d;
}

template <class Float>
void checkAffine(const char* name, zevStatus (*function)(zevRandom_WELL1024a*, Float, Float, Float*, zevSize),
                 int randomBits, std::size_t* twoStepDifferences)
{
    using L = std::numeric_limits<Float>;
    // The edges of the intervals where the map holds as it stands: the largest finite difference,
    // and the smallest difference whose scale is a normal number.
    const Float smallestNormalScale = L::min() * Float(randomBits == 32 ? 0x1p32 : 0x1p64);
    const Interval<Float> intervals[] = {
        {0, 1}, {-1, 1}, {Float(-3.75), Float(1e6)}, {Float(1e-3), Float(1.5e-3)},
        {-L::max() / 2, L::max() / 2}, {L::max() / 2, L::max()}, {0, smallestNormalScale},
        {smallestNormalScale, 2 * smallestNormalScale},
    };
    for (const Interval<Float>& interval : intervals) {
        zevRandom_WELL1024a record = randomRecord(4);
        RawStream raw(record);
        std::vector<Float> values(modelCount);
        ASSERT_EQ(function(&record, interval.low, interval.high, values.data(), modelCount), zevStatusOk);
        const Float difference = interval.high - interval.low;
        const Float scale = difference * Float(randomBits == 32 ? 0x1p-32 : 0x1p-64);
        for (std::size_t n = 0; n < modelCount; ++n) {
            Float r;
            if (randomBits == 32) {
                r = Float(raw.next32());
            } else {
                const uint64_t u = raw.next64();
                r = Float(twoStepConversion(u));
                *twoStepDifferences += r != Float(u);
            }
            const Float product = r * scale;
            const Float expected = product + interval.low;
            ASSERT_EQ(bitsOf(values[n]), bitsOf(expected)) << name << " [" << interval.low << ", " << interval.high << "] value " << n;
        }
        EXPECT_TRUE(sameRecord(record, raw.record())) << name << " [" << interval.low << ", " << interval.high << "]";
    }
}

TEST(UniformDistributions, UniformIsTheAffineMapOfRandomIntegers)
{
    std::size_t twoStepDifferences = 0;
    checkAffine<zev32f>("Acc32 zev32f", zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32, 32, &twoStepDifferences);
    checkAffine<zev64f>("Acc32 zev64f", zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32, 32, &twoStepDifferences);
    checkAffine<zev64f>("Acc64 zev64f", zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64, 64, &twoStepDifferences);
    // The draws met conversions where two roundings differ from one, so the model could tell.
    EXPECT_GT(twoStepDifferences, 0u);
}

// ---------------------------------------------------------------------------------------------
// A first raw output of 0xFFFFFFFF: rejected by every reduction that rejects, never by a power of
// two, and the top of the raw range for the affine maps.

TEST(UniformDistributions, ARejectedRawValueCostsItsStep)
{
    zevRandom_WELL1024a record = recordWithFirstOutput(0xFFFFFFFF), stream = record;
    const std::vector<zev32u> raw = rawOutputs(stream, 2);
    ASSERT_EQ(raw[0], 0xFFFFFFFFu);
    ASSERT_LT(raw[1], 4294967290u);

    zevRandom_WELL1024a rejecting = record;
    zev32u value = 0;
    ASSERT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(&rejecting, 10, 19, &value, 1), zevStatusOk);
    EXPECT_EQ(value, 10 + raw[1] / 429496729u);
    EXPECT_EQ(rejecting.index, 30u) << "two steps";

    zevRandom_WELL1024a masking = record;
    ASSERT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(&masking, 8, 15, &value, 1), zevStatusOk);
    EXPECT_EQ(value, 15u);
    EXPECT_EQ(masking.index, 31u) << "one step";
}

TEST(UniformDistributions, TheTopOfTheRawRangeCanGiveTheUpperBound)
{
    const zevRandom_WELL1024a record = recordWithFirstOutput(0xFFFFFF80);
    zevRandom_WELL1024a copy = record;
    zev32f single = 0;
    ASSERT_EQ(zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32(&copy, 0.0f, 1.0f, &single, 1), zevStatusOk);
    EXPECT_EQ(single, 1.0f);
    copy = record;
    zev64f wide = 0;
    ASSERT_EQ(zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32(&copy, 0.0, 1.0, &wide, 1), zevStatusOk);
    EXPECT_EQ(wide, 0xFFFFFF80 * 0x1p-32);
}

// Every value of every floating-point export lies in [low, high], whatever the bounds: differences
// beyond the largest number, scales below the smallest normal one, subnormal bounds; from records
// whose first raw output is the top or the bottom of the raw range, and from a random one. From
// the random one the affine maps also spread their values over the interval: about as many on
// either side of its middle.
template <class Float>
void checkExtremeBounds(const char* name, zevStatus (*function)(zevRandom_WELL1024a*, Float, Float, Float*, zevSize),
                        bool affine)
{
    using L = std::numeric_limits<Float>;
    const Float max = L::max(), tiny = L::denorm_min(), smallest = L::min();
    const Interval<Float> intervals[] = {
        {-max, max},
        {-max / 2, max / Float(1.5)},
        {-max, max / 4},
        {-max / 4, max},
        {Float(-1e-30), max},
        {0, Float(0x1.8p-118)},  // a zev32f scale below the normal numbers
        {0, Float(0x1.8p-1010)}, // a zev64f Acc64 scale below them (0 in zev32f)
        {0, Float(0x1.8p-1042)}, // a zev64f Acc32 scale below them
        {-smallest, smallest},
        {smallest / 3, smallest * 7},
        {0, tiny},
        {-tiny, tiny},
        {-tiny, 0},
        {Float(-0.0), 3 * tiny},
        // A difference rounded up: with r at the top of the raw range the map alone gives more
        // than high.
        {-(Float(1.5) + 3 * L::epsilon()), Float(1)},
    };
    const zevRandom_WELL1024a records[] = {randomRecord(12), recordWithFirstOutput(0xFFFFFFFF), recordWithFirstOutput(0)};
    constexpr std::size_t count = 2000;
    for (const Interval<Float>& interval : intervals) {
        if (!(interval.low < interval.high))
            continue; // an interval that this precision cannot hold, such as [0, 2^-1042] in zev32f
        for (const zevRandom_WELL1024a& start : records) {
            const bool random = &start == &records[0];
            zevRandom_WELL1024a record = start;
            std::vector<Float> values(count);
            ASSERT_EQ(function(&record, interval.low, interval.high, values.data(), count), zevStatusOk) << name;
            std::size_t above = 0, below = 0;
            const Float middle = interval.low / 2 + interval.high / 2;
            for (std::size_t n = 0; n < count; ++n) {
                ASSERT_TRUE(interval.low <= values[n] && values[n] <= interval.high)
                    << name << " [" << interval.low << ", " << interval.high << "] value " << n << ": " << values[n];
                above += values[n] > middle;
                below += values[n] < middle;
            }
            // Intervals that hold a few numbers only put many values on the middle itself.
            if (affine && random && interval.high - interval.low > 8 * tiny) {
                EXPECT_GT(above, count * 2 / 5) << name << " [" << interval.low << ", " << interval.high << "]";
                EXPECT_GT(below, count * 2 / 5) << name << " [" << interval.low << ", " << interval.high << "]";
            }
        }
    }
}

// In every rounding mode: the functions compute in the caller's mode, and whether high - low
// overflows is decided from the bounds, whatever the mode rounds it to (towards zero or downwards
// it is the largest number, never +inf, and upwards it can be +inf where it does not overflow).
TEST(UniformDistributions, EveryValueLiesInItsIntervalWhateverTheBoundsInEveryRoundingMode)
{
    for (const auto& [mode, modeName] : {std::pair{FE_TONEAREST, "to nearest"}, std::pair{FE_DOWNWARD, "downward"},
                                         std::pair{FE_UPWARD, "upward"}, std::pair{FE_TOWARDZERO, "towards zero"}}) {
        SCOPED_TRACE(modeName);
        ASSERT_EQ(std::fesetround(mode), 0);
        checkExtremeBounds<zev32f>("FPUniform zev32f", zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f, false);
        checkExtremeBounds<zev64f>("FPUniform zev64f", zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f, false);
        checkExtremeBounds<zev32f>("Acc32 zev32f", zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32, true);
        checkExtremeBounds<zev64f>("Acc32 zev64f", zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32, true);
        checkExtremeBounds<zev64f>("Acc64 zev64f", zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64, true);
        std::fesetround(FE_TONEAREST);
    }
}

// The affine map where high - low overflows to nearest, and only there, runs on the halved
// bounds, in every rounding mode: at the tie (high the largest number, low minus half its last
// place, a difference that rounds to the power of two above it), just short of it, across the
// whole range and where one bound is tiny. Each value is that of its path's model, computed in the
// same mode: the map of the halved bounds, doubled, or the map itself with a difference of at most
// the largest number, each held to high. (Where the difference is finite the two agree, since
// halving and doubling are exact; where it overflows they differ on these draws, to nearest, and
// in every mode across the whole range.)
template <class Float>
void checkOverflowDecision(const char* name, zevStatus (*function)(zevRandom_WELL1024a*, Float, Float, Float*, zevSize),
                           int randomBits)
{
    using L = std::numeric_limits<Float>;
    const Float max = L::max(), halfLastPlace = std::ldexp(Float(1), L::max_exponent - L::digits - 1);
    const Float unit = randomBits == 32 ? Float(0x1p-32) : Float(0x1p-64);
    struct Case {
        Interval<Float> interval;
        bool overflows;
    };
    const Case cases[] = {
        {{-halfLastPlace, max}, true},
        {{-std::nextafter(halfLastPlace, Float(0)), max}, false},
        {{-max, std::nextafter(halfLastPlace, Float(0))}, false},
        {{-max, max}, true},
        {{-max / 2, max / 2}, false},
        {{Float(-1), max}, false},
        {{-max, L::denorm_min()}, false},
    };
    constexpr std::size_t count = 64;
    for (const auto& [mode, modeName] : {std::pair{FE_TONEAREST, "to nearest"}, std::pair{FE_DOWNWARD, "downward"},
                                         std::pair{FE_UPWARD, "upward"}, std::pair{FE_TOWARDZERO, "towards zero"}}) {
        for (const Case& c : cases) {
            const auto [low, high] = c.interval;
            zevRandom_WELL1024a record = randomRecord(21);
            RawStream raw(record);
            std::vector<Float> values(count), halved(count), direct(count);
            ASSERT_EQ(std::fesetround(mode), 0);
            ASSERT_EQ(function(&record, low, high, values.data(), count), zevStatusOk);
            const Float halfLow = low / 2, halfHigh = high / 2, halfScale = (halfHigh - halfLow) * unit;
            const Float rounded = high - low, difference = rounded > max ? max : rounded, scale = difference * unit;
            for (std::size_t n = 0; n < count; ++n) {
                const Float r = randomBits == 32 ? Float(raw.next32()) : Float(twoStepConversion(raw.next64()));
                halved[n] = std::min(r * halfScale + halfLow, halfHigh) * 2;
                direct[n] = std::min(r * scale + low, high);
            }
            std::fesetround(FE_TONEAREST);
            std::size_t differ = 0;
            for (std::size_t n = 0; n < count; ++n) {
                differ += bitsOf(halved[n]) != bitsOf(direct[n]);
                ASSERT_EQ(bitsOf(values[n]), bitsOf(c.overflows ? halved[n] : direct[n]))
                    << name << ", " << modeName << ", [" << low << ", " << high << "] value " << n;
            }
            if (c.overflows && (mode == FE_TONEAREST || low == -max)) {
                EXPECT_GT(differ, 0u) << name << ", " << modeName << ", [" << low << ", " << high << "]";
            }
        }
    }
}

TEST(UniformDistributions, TheHalvedBoundsAreTakenWhereTheDifferenceOverflowsToNearestInEveryRoundingMode)
{
    checkOverflowDecision<zev32f>("Acc32 zev32f", zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32, 32);
    checkOverflowDecision<zev64f>("Acc32 zev64f", zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32, 32);
    checkOverflowDecision<zev64f>("Acc64 zev64f", zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64, 64);
}

// Where the affine map alone gives +infinity (and NaN for a raw value of 0), and where its scale
// underflows and a quarter of its values land above high.
TEST(UniformDistributions, WideAndTinyIntervalsGiveFiniteValuesInside)
{
    zevRandom_WELL1024a record = recordWithFirstOutput(0);
    zev32f singles[4];
    ASSERT_EQ(zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32(&record, -FLT_MAX, FLT_MAX, singles, 4), zevStatusOk);
    EXPECT_EQ(singles[0], -FLT_MAX) << "a raw value of 0 gives low";
    for (zev32f value : singles)
        EXPECT_TRUE(-FLT_MAX <= value && value <= FLT_MAX) << value;
    // At the top of the raw range, high itself.
    record = recordWithFirstOutput(0xFFFFFFFF);
    ASSERT_EQ(zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32(&record, -FLT_MAX, FLT_MAX, singles, 1), zevStatusOk);
    EXPECT_EQ(singles[0], FLT_MAX);

    // [0, 1.5 * 2^-118] as zev32f: the values are the 2^32 raw values scaled, so about a quarter
    // lies in the top quarter, and none beyond.
    record = randomRecord(13);
    std::vector<zev32f> values(1000);
    const zev32f high = 0x1.8p-118f;
    ASSERT_EQ(zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32(&record, 0, high, values.data(), 1000), zevStatusOk);
    const auto topQuarter = std::count_if(values.begin(), values.end(), [&](zev32f v) { return v > high * 0.75f; });
    EXPECT_GT(topQuarter, 200);
    EXPECT_LT(topQuarter, 300);
    EXPECT_LE(*std::max_element(values.begin(), values.end()), high);
}

// ---------------------------------------------------------------------------------------------
// Statistics with fixed seeds.

// Pearson's statistic of observed counts against expected ones.
double chiSquare(const std::vector<double>& observed, const std::vector<double>& expected)
{
    double sum = 0;
    for (std::size_t n = 0; n < observed.size(); ++n)
        sum += (observed[n] - expected[n]) * (observed[n] - expected[n]) / expected[n];
    return sum;
}

TEST(UniformDistributions, IntegersOfAnAwkwardRangeFillEqualBinsEqually)
{
    // c = 3 * 2^30 + 1 outcomes: a reduction by remainder would make the lowest 2^30 - 1 values
    // twice as likely as the others, four bins of twelve.
    const zev32u high = 0xC0000000;
    const std::size_t count = 240000;
    zevRandom_WELL1024a record = defaultRecord();
    std::vector<zev32u> values(count);
    ASSERT_EQ(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(&record, 0, high, values.data(), count), zevStatusOk);
    // Twelve bins of 2^28 values; the last also holds high itself.
    std::vector<double> observed(12, 0), expected(12, double(count) * 0x1p28 / (double(high) + 1));
    expected[11] = double(count) * (0x1p28 + 1) / (double(high) + 1);
    for (zev32u value : values) {
        ASSERT_LE(value, high);
        observed[std::min<zev32u>(value >> 28, 11)] += 1;
    }
    // 11 degrees of freedom: 31.3 is exceeded by chance once in a thousand seeds.
    EXPECT_LT(chiSquare(observed, expected), 31.3);
}

template <class Float>
void checkSmallIntervalHitsEveryNumber(zevStatus (*function)(zevRandom_WELL1024a*, Float, Float, Float*, zevSize),
                                       Float low, Float high, std::size_t numbers)
{
    const std::size_t count = 60000;
    zevRandom_WELL1024a record = randomRecord(9);
    std::vector<Float> values(count);
    ASSERT_EQ(function(&record, low, high, values.data(), count), zevStatusOk);
    std::map<decltype(bitsOf(low)), double> frequencies;
    for (Float value : values)
        frequencies[bitsOf(value)] += 1;
    ASSERT_EQ(frequencies.size(), numbers) << low << ", " << high;
    EXPECT_EQ(frequencies.count(bitsOf(low)), 1u) << "the lower bound is drawn";
    EXPECT_EQ(frequencies.count(bitsOf(high)), 1u) << "the upper bound is drawn";
    std::vector<double> observed, expected(numbers, double(count) / double(numbers));
    for (const auto& [bits, frequency] : frequencies) {
        const Float value = std::bit_cast<Float>(bits);
        EXPECT_TRUE(low <= value && value <= high) << value;
        observed.push_back(frequency);
    }
    // At most 5 degrees of freedom: 20.5 is exceeded by chance once in a thousand seeds.
    EXPECT_LT(chiSquare(observed, expected), 20.5) << low << ", " << high;
}

TEST(UniformDistributions, FPUniformDrawsEveryNumberOfASmallIntervalEquallyOften)
{
    // [1, 1 + 4 ulp]: five numbers, both bounds among them.
    checkSmallIntervalHitsEveryNumber<zev32f>(zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f, 1.0f,
                                              std::bit_cast<zev32f>(0x3F800004u), 5);
    checkSmallIntervalHitsEveryNumber<zev64f>(zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f, 1.0,
                                              std::bit_cast<zev64f>(0x3FF0000000000004u), 5);
    // Around zero: -2d, -d, -0.0, +0.0, d, 2d with d the smallest subnormal; both zeros count.
    const zev32f d32 = std::numeric_limits<zev32f>::denorm_min();
    const zev64f d64 = std::numeric_limits<zev64f>::denorm_min();
    checkSmallIntervalHitsEveryNumber<zev32f>(zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f, -2 * d32, 2 * d32, 6);
    checkSmallIntervalHitsEveryNumber<zev64f>(zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f, -2 * d64, 2 * d64, 6);
}

template <class Float>
void checkMeanAndVariance(const char* name, zevStatus (*function)(zevRandom_WELL1024a*, Float, Float, Float*, zevSize))
{
    const std::size_t count = 200000;
    const Float low = -2, high = 6;
    zevRandom_WELL1024a record = randomRecord(10);
    std::vector<Float> values(count);
    ASSERT_EQ(function(&record, low, high, values.data(), count), zevStatusOk);
    double sum = 0;
    for (Float value : values) {
        ASSERT_TRUE(low <= value && value <= high) << name << ": " << value;
        sum += value;
    }
    const double mean = sum / double(count);
    double squares = 0;
    for (Float value : values)
        squares += (value - mean) * (value - mean);
    const double variance = squares / double(count - 1);
    // A uniform variable on an interval of width w has mean at its centre and variance w^2 / 12;
    // the estimates from n values have standard errors w / sqrt(12 n) and
    // w^2 sqrt((1/80 - 1/144) / n). Five of them are allowed.
    const double width = double(high - low);
    const double meanError = width / std::sqrt(12.0 * count);
    const double varianceError = width * width * std::sqrt((1.0 / 80 - 1.0 / 144) / count);
    EXPECT_NEAR(mean, double(low + high) / 2, 5 * meanError) << name;
    EXPECT_NEAR(variance, width * width / 12, 5 * varianceError) << name;
}

TEST(UniformDistributions, UniformHasTheMeanAndVarianceOfItsInterval)
{
    checkMeanAndVariance<zev32f>("Acc32 zev32f", zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32);
    checkMeanAndVariance<zev64f>("Acc32 zev64f", zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32);
    checkMeanAndVariance<zev64f>("Acc64 zev64f", zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64);
}

} // namespace
