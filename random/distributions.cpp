// SPDX-License-Identifier: BSD-3-Clause
// The uniform distributions over the WELL1024a stream: integers of a closed range, every
// representable number of a closed interval, and affine maps of 32 or 64 random bits.
#include <bit>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "random/argument_checks.h"
#include "random/well1024a.h"
#include "zevra.h"

namespace zevra::random {
namespace {

// One raw value of W bits: one step, or the 64-bit draw of two.
template <class Word>
ZEVRA_ALWAYS_INLINE Word draw(Generator& generator)
{
    if constexpr (sizeof(Word) == 4)
        return generator.next();
    else
        return generator.next64();
}

// Fills samples with map(offset), each offset uniform over c outcomes (c = 0 standing for 2^W),
// without bias. A power of two keeps the low bits of one raw value. Any other c takes
// q = floor(2^W / c) and rejects raw values from t = q * c up, so that each of the c offsets
// floor(raw / q) has exactly q raw values behind it; the offset comes from the high part of
// raw, never from a remainder.
template <class Word, class Sample, class Map>
ZEVRA_ALWAYS_INLINE void generateReduced(zevRandom_WELL1024a* record, Sample* samples, zevSize length, Word count,
                                         Map map)
{
    static_assert(std::is_unsigned_v<Word> && sizeof(Word) >= sizeof(unsigned));
    if ((count & (count - 1)) == 0) {
        const Word mask = count - 1;
        generate(record, samples, length, [=](Generator& generator) { return map(Word(draw<Word>(generator) & mask)); });
        return;
    }
    // 2^W does not fit in W bits; (2^W - c) / c + 1 is the same quotient.
    const Word divisor = Word((Word(0) - count) / count + 1);
    const Word threshold = Word(divisor * count);
    generate(record, samples, length, [=](Generator& generator) {
        Word raw;
        do
            raw = draw<Word>(generator);
        while (raw >= threshold);
        return map(Word(raw / divisor));
    });
}

template <class Float>
using BitsOf = std::conditional_t<sizeof(Float) == 4, zev32u, zev64u>;

template <class Bits>
inline constexpr Bits signBit = Bits(1) << (8 * sizeof(Bits) - 1);

// All ones below the sign bit when the sign bit of bits is set, zero otherwise.
template <class Bits>
ZEVRA_ALWAYS_INLINE Bits magnitudeMask(Bits bits)
{
    return Bits(std::make_signed_t<Bits>(bits) >> (8 * sizeof(Bits) - 1)) >> 1;
}

// A key that grows with the number from -infinity to +infinity: positive numbers gain the sign
// bit, negative ones are inverted. -0.0 and +0.0 get neighbouring keys, so consecutive keys are
// neighbouring representable numbers and both zeros are counted.
template <class Float>
ZEVRA_ALWAYS_INLINE BitsOf<Float> orderedKey(Float value)
{
    using Bits = BitsOf<Float>;
    const Bits bits = std::bit_cast<Bits>(value);
    return bits ^ magnitudeMask(bits) ^ signBit<Bits>;
}

template <class Float>
ZEVRA_ALWAYS_INLINE Float fromOrderedKey(BitsOf<Float> key)
{
    using Bits = BitsOf<Float>;
    const Bits bits = key ^ signBit<Bits>;
    return std::bit_cast<Float>(bits ^ magnitudeMask(bits));
}

// Both bounds finite and low < high. Every comparison is false for a NaN, and -0.0 < +0.0 is
// false as well, so neither makes an interval.
template <class Float>
ZEVRA_ALWAYS_INLINE bool isInterval(Float low, Float high)
{
    constexpr Float infinity = std::numeric_limits<Float>::infinity();
    return low < high && high < infinity && low > -infinity;
}

// Every representable number of [low, high] equally likely. With finite bounds the count of keys
// is at least 2 and below 2^W, so it never wraps to 0.
struct Representable {
    template <class Float>
    ZEVRA_ALWAYS_INLINE static void generate(zevRandom_WELL1024a* record, Float low, Float high, Float* samples,
                                             zevSize length)
    {
        using Bits = BitsOf<Float>;
        const Bits lowKey = orderedKey(low);
        const Bits count = Bits(orderedKey(high) - lowKey + 1);
        generateReduced<Bits>(record, samples, length, count,
                              [=](Bits offset) { return fromOrderedKey<Float>(Bits(lowKey + offset)); });
    }
};

// Whether high - low, rounded to nearest, is beyond the largest number: decided from the bounds,
// in operations that are exact in every rounding mode, so that the caller's mode changes neither
// the decision nor anything in round-to-nearest (where high - low is +inf exactly then); towards
// zero or downwards the difference would be the largest number instead, and upwards +inf where it
// does not overflow. high - low is a + b with a = max(high, -low) and b = min(high, -low), and it
// overflows when a + b reaches T = MAX + ulp(MAX)/2, the largest number plus half its last place
// (the tie rounds to the even 2^(E+1), E the largest number's exponent). Only an a of 2^E or more
// can reach T; for those T - a = (2^E - a) + MAX/2 exactly: 2^E - a is exact (a is within a
// factor of two of 2^E), MAX/2 too, and their sum is a multiple of ulp(MAX)/2 below 2^E. For a
// below 2^E the sum, rounded, is at least 2^E - a + MAX/2 >= 2^E > b, or at least MAX/2 > a >= b.
template <class Float>
ZEVRA_ALWAYS_INLINE bool differenceOverflows(Float low, Float high)
{
    constexpr Float largest = std::numeric_limits<Float>::max();
    constexpr Float top = [] { // 2^E
        if constexpr (sizeof(Float) == 4)
            return 0x1p127f;
        else
            return 0x1p1023;
    }();
    static_assert(largest / 2 < top && top < largest);
    const Float a = high > -low ? high : -low, b = high > -low ? -low : high;
    return b >= (top - a) + largest / 2;
}

// r * s + low with r an integer of RandomBits random bits and s = (high - low) * 2^-RandomBits.
// The product and the sum are rounded one after the other (never fused); the scale by a power of
// two is exact unless it underflows.
//
// That map holds for every interval whose difference high - low is finite and whose scale s is a
// normal number, and gives its bits there. At the two ends of the range of bounds it does not:
// - a difference beyond the largest number is +infinity, and so would every value be (NaN for
//   r = 0). Halved, low / 2 and high / 2 are exact, their difference is finite, and the same map
//   on them, doubled, gives values in [low, high] (doubling is exact there). Where it does not
//   overflow to nearest but does upwards, the difference is taken as the largest number;
// - a scale below the smallest normal number is rounded to the subnormals, up to a third of its
//   value, so that a quarter of the values came out above high. There the product with the
//   difference is taken first, and the power of two, rounded once, last.
// And since r reaches 2^RandomBits, a difference rounded up (by up to half an ulp of itself) can
// carry the values at the top of the raw range past high: such a value is high.
template <unsigned RandomBits>
struct Affine {
    template <class Float>
    ZEVRA_ALWAYS_INLINE static Float randomInteger(Generator& generator)
    {
        if constexpr (RandomBits == 32) {
            // Exact in binary64; in binary32 rounded once, so values from 0xFFFFFF80 up give 2^32.
            return Float(generator.next());
        } else {
            static_assert(RandomBits == 64 && std::is_same_v<Float, zev64f>);
            // Two rounded steps: the low 63 bits, then 2^63 added when the top bit is set. Adding
            // +0.0 to the non-negative d otherwise leaves it as it is in every rounding mode; the
            // addend is picked with a mask, since a branch on a random bit is mispredicted half
            // the time and would cost more than the two steps of the draw.
            const zev64u u = generator.next64();
            const zev64f d = zev64f(zev64s(u & 0x7FFFFFFFFFFFFFFF));
            const zev64u topMask = zev64u(0) - (u >> 63);
            const zev64f top = std::bit_cast<zev64f>(topMask & std::bit_cast<zev64u>(0x1p63));
            return d + top;
        }
    }

    template <class Float>
    ZEVRA_ALWAYS_INLINE static Float atMost(Float value, Float high)
    {
        return value > high ? high : value;
    }

    template <class Float>
    ZEVRA_ALWAYS_INLINE static void generate(zevRandom_WELL1024a* record, Float low, Float high, Float* samples,
                                             zevSize length)
    {
        constexpr Float unit = RandomBits == 32 ? Float(0x1p-32) : Float(0x1p-64);
        constexpr Float largest = std::numeric_limits<Float>::max();
        const bool overflows = differenceOverflows(low, high);
        const Float rounded = high - low;
        const Float difference = rounded > largest ? largest : rounded;
        const Float scale = difference * unit;
        if (overflows) {
            const Float halfLow = low / 2, halfHigh = high / 2;
            const Float halfScale = (halfHigh - halfLow) * unit;
            random::generate(record, samples, length, [=](Generator& generator) {
                const Float product = randomInteger<Float>(generator) * halfScale;
                return atMost(product + halfLow, halfHigh) * 2;
            });
        } else if (scale < std::numeric_limits<Float>::min()) {
            random::generate(record, samples, length, [=](Generator& generator) {
                const Float product = randomInteger<Float>(generator) * difference;
                return atMost(product * unit + low, high);
            });
        } else {
            random::generate(record, samples, length, [=](Generator& generator) {
                const Float product = randomInteger<Float>(generator) * scale;
                return atMost(product + low, high);
            });
        }
    }
};

// The checks of the floating-point exports, then the distribution.
template <class Distribution, class Float>
ZEVRA_ALWAYS_INLINE zevStatus generateInInterval(zevRandom_WELL1024a* state, Float low, Float high, Float* samples,
                                                 zevSize length)
{
    if (const zevStatus status = checkNullsThenAlignments(state, samples); status != zevStatusOk)
        return status;
    if (!isInterval(low, high))
        return zevStatusInvalidArgument;
    Distribution::generate(state, low, high, samples, length);
    return zevStatusOk;
}

} // namespace
} // namespace zevra::random

using namespace zevra::random;

extern "C" zevStatus zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(zevRandom_WELL1024a* state, zev32u low,
                                                                               zev32u high, zev32u* samples,
                                                                               zevSize length)
{
    if (const zevStatus status = checkPointerByPointer(state, samples); status != zevStatusOk)
        return status;
    if (low >= high)
        return zevStatusInvalidArgument;
    // The count wraps to 0 for the whole range [0, 2^32 - 1], which the reduction takes as 2^32.
    generateReduced<zev32u>(state, samples, length, zev32u(high - low + 1),
                            [=](zev32u offset) { return zev32u(low + offset); });
    return zevStatusOk;
}

// Each interval export is the checks and one distribution at one precision.
extern "C" zevStatus zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f(zevRandom_WELL1024a* state, zev32f low,
                                                                       zev32f high, zev32f* samples, zevSize length)
{
    return generateInInterval<Representable>(state, low, high, samples, length);
}

extern "C" zevStatus zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f(zevRandom_WELL1024a* state, zev64f low,
                                                                       zev64f high, zev64f* samples, zevSize length)
{
    return generateInInterval<Representable>(state, low, high, samples, length);
}

extern "C" zevStatus zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32(zevRandom_WELL1024a* state, zev32f low,
                                                                           zev32f high, zev32f* samples, zevSize length)
{
    return generateInInterval<Affine<32>>(state, low, high, samples, length);
}

extern "C" zevStatus zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32(zevRandom_WELL1024a* state, zev64f low,
                                                                           zev64f high, zev64f* samples, zevSize length)
{
    return generateInInterval<Affine<32>>(state, low, high, samples, length);
}

extern "C" zevStatus zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64(zevRandom_WELL1024a* state, zev64f low,
                                                                           zev64f high, zev64f* samples, zevSize length)
{
    return generateInInterval<Affine<64>>(state, low, high, samples, length);
}
