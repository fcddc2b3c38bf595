// SPDX-License-Identifier: BSD-3-Clause
// The WELL1024a recurrence over a caller's record, with the index held in a register.
//
// A Generator is made at the start of a generating call and written back once at its end: the
// loop then never loads or stores the record's index, and the word that the next step reads as
// its V0 (the output the previous step has just stored) stays in a register as well, which takes
// a store-to-load round trip off the one dependency that runs from step to step.
//
// The raw stream runs whole turns of 32 steps from index 0 (next32): there every index is a
// constant, so the masks fold away and the compiler carries words from step to step in
// registers, which brings the step down to its shifts and exclusive-ors and a store or two.
//
// Everything here is always inlined into the generating loops: the step is a handful of shifts
// and exclusive-ors, and a call per value would cost more than the step itself.
#pragma once

#include <utility>

#include "base/inline.h"
#include "zevra.h"

namespace zevra::random {

inline constexpr zev32u wordCount = 32;
inline constexpr zev32u indexMask = wordCount - 1;

class Generator {
public:
    // The index is reduced modulo 32 here, once: a record whose index no initialisation produced
    // still addresses only its own 32 words.
    ZEVRA_ALWAYS_INLINE explicit Generator(zevRandom_WELL1024a* record)
        : words_(record->state), index_(record->index & indexMask), current_(words_[index_])
    {
    }

    ZEVRA_ALWAYS_INLINE void storeIndex(zevRandom_WELL1024a* record) const { record->index = index_; }

    // One step; its output is the word it leaves at the new index, one below the old one.
    ZEVRA_ALWAYS_INLINE zev32u next()
    {
        const zev32u i = index_;
        index_ = (i + 31) & indexMask;
        return step(words_, i, current_);
    }

    // Two steps: the first output is the low half, the second the high half.
    ZEVRA_ALWAYS_INLINE zev64u next64()
    {
        const zev64u low = next();
        const zev64u high = next();
        return (high << 32) | low;
    }

    ZEVRA_ALWAYS_INLINE zev32u index() const { return index_; }

    // 32 steps from index 0, which bring the index back to 0, their outputs to out[0..31]. With
    // the index a constant in every step the masks fold away, and the words that one step of the
    // block stores and a later one loads stay in registers.
    ZEVRA_ALWAYS_INLINE void next32(zev32u* __restrict out)
    {
        turn(words_, current_, out, std::make_integer_sequence<zev32u, wordCount>{});
    }

private:
    template <zev32u... k>
    ZEVRA_ALWAYS_INLINE static void turn(zev32u* words, zev32u& current, zev32u* __restrict out,
                                         std::integer_sequence<zev32u, k...>)
    {
        ((out[k] = step(words, (wordCount - k) & indexMask, current)), ...);
    }

    // The recurrence (M1 = 3, M2 = 24, M3 = 10) at index i. current is S[i] on entry and the
    // output, the new S[(i + 31) mod 32], on return.
    ZEVRA_ALWAYS_INLINE static zev32u step(zev32u* words, zev32u i, zev32u& current)
    {
        const zev32u a = words[(i + 3) & indexMask];
        const zev32u b = words[(i + 24) & indexMask];
        const zev32u c = words[(i + 10) & indexMask];
        const zev32u z0 = words[(i + 31) & indexMask];
        const zev32u z1 = current ^ a ^ (a >> 8);
        const zev32u z2 = b ^ (b << 19) ^ c ^ (c << 14);
        const zev32u y = z0 ^ (z0 << 11) ^ z1 ^ (z1 << 7) ^ z2 ^ (z2 << 13);
        words[i] = z1 ^ z2;
        words[(i + 31) & indexMask] = y;
        current = y;
        return y;
    }

    zev32u* words_;
    zev32u index_;
    zev32u current_; // words_[index_], always
};

// The one loop of every generating export: value after value in increasing position, the index
// stored back once. The record and the samples never overlap, which lets the compiler keep the
// record's words apart from the stores of the results.
template <class Sample, class Produce>
ZEVRA_ALWAYS_INLINE void generate(zevRandom_WELL1024a* record, Sample* __restrict samples, zevSize length,
                                  Produce produce)
{
    if (length == 0)
        return;
    Generator generator(record);
    for (zevSize n = 0; n < length; ++n)
        samples[n] = produce(generator);
    generator.storeIndex(record);
}

} // namespace zevra::random
