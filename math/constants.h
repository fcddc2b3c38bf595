// SPDX-License-Identifier: BSD-3-Clause
// What the elementary functions share: constants given by their bit patterns, which are
// authoritative, and the two splits of ln 2.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/exact_arithmetic.h"
#include "base/inline.h"

// The Horner steps of a polynomial are unrolled completely, so that every step takes its
// coefficient as a constant: GCC keeps a loop of more than 16 trips otherwise.
#define ZEVRA_EACH_STEP _Pragma("GCC unroll 32")

namespace zevra::math::inline ZEVRA_TARGET {

ZEVRA_ALWAYS_INLINE constexpr double fromBits(uint64_t bits)
{
    return bitCast<double>(bits);
}

// 1.5 * 2^52: adding it to a double below 2^51 in magnitude rounds that double to an integer
// and leaves the integer in the low bits of the sum's bit pattern.
inline constexpr double SHIFT = fromBits(0x4338000000000000);

inline constexpr uint64_t SIGN_BIT = 0x8000000000000000;
inline constexpr uint64_t EXP_MASK = 0x7FF0000000000000; // the exponent field; as a double, +inf

inline constexpr double ONE = 1.0;
inline constexpr double HALF = 0.5;

// ln 2 in two parts, for k * ln 2 added as k * leading + k * trailing. LN2_HI has 42 significant
// bits, so that k * LN2_HI is exact for |k| < 2^11 when the product is rounded on its own; a
// fused step needs no exact product and takes ln 2 rounded, LN2, with the smaller remainder.
inline constexpr double LN2_HI = fromBits(0x3FE62E42FEFA3800);
inline constexpr double LN2_LO = fromBits(0x3D2EF35793C76730);   // ln 2 - LN2_HI
inline constexpr double LN2 = fromBits(0x3FE62E42FEFA39EF);
inline constexpr double LN2_TAIL = fromBits(0x3C7ABC9E3B39803F); // ln 2 - LN2

enum class Ln2Split {
    highLow,     // LN2_HI + LN2_LO
    roundedTail, // LN2 + LN2_TAIL
};

ZEVRA_ALWAYS_INLINE constexpr double ln2Leading(Ln2Split split)
{
    return split == Ln2Split::highLow ? LN2_HI : LN2;
}

ZEVRA_ALWAYS_INLINE constexpr double ln2Trailing(Ln2Split split)
{
    return split == Ln2Split::highLow ? LN2_LO : LN2_TAIL;
}

// What a block of arguments needs of a path that computes some of its arguments another way, as
// sin and tan reduce their large arguments and those nearest to a multiple of pi/2 exactly
// (math/walk.h): what the path's reach() says of the arguments, and what its arithmetic<Reach>
// does with them.
enum class Reach {
    ordinary, // none is computed the other way: the arithmetic as it is
    checked,  // some may be: the arithmetic finds them, and gives false if there is one
    exact,    // some may be large: each element the other way where it needs it
};

// A function's parameters under their name: each function lists every implementation's as
// `variants`, which the tests instantiate over every lanes type.
template <class Variant>
struct Named {
    const char* name;
    Variant variant;
};

// A constant (of L::constant or L::integer) for the N vectors of a block, in a register: loaded
// once. Left to the compiler, it is folded into each vector's operation as a memory operand, a
// load per vector, and the loads rather than the arithmetic bound the block.
template <class L, std::size_t N, class Lanes>
ZEVRA_ALWAYS_INLINE Lanes shared(Lanes constant)
{
    if constexpr (N > 1)
        L::barrier(constant);
    return constant;
}

// Values of a block that are needed again only after its polynomial wait in memory meanwhile:
// the compiler would keep them in registers and, short of registers for the polynomial's chains,
// spill those instead, a store and a load in every Horner step.
template <class L, std::size_t N>
struct Parked {
    using D = typename L::D;
    alignas(64) double slots[N * L::lanes];

    ZEVRA_ALWAYS_INLINE void park(const D (&values)[N])
    {
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v)
            L::storeAligned(slots + v * L::lanes, values[v]);
        // As far as the compiler knows, the slots change here: it must store the values now, and
        // cannot keep them in registers for later.
        asm volatile("" : "+m"(slots));
    }

    ZEVRA_ALWAYS_INLINE void unpark(D (&values)[N])
    {
        asm volatile("" : "+m"(slots));
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v)
            values[v] = L::loadAligned(slots + v * L::lanes);
    }
};

// One Horner step, p = p * x + coefficient, across the N vectors of a block. The barriers keep
// the compiler from regrouping the independent chains into one chain after another, which
// would leave the processor a single chain to work on.
template <class L, std::size_t N>
ZEVRA_ALWAYS_INLINE void hornerStep(typename L::D (&p)[N], const typename L::D (&x)[N], double coefficient)
{
    const typename L::D c = shared<L, N>(L::constant(coefficient));
    ZEVRA_EACH_REGISTER
    for (std::size_t v = 0; v < N; ++v) {
        p[v] = L::mulAdd(p[v], x[v], c);
        if constexpr (N > 1)
            L::barrier(p[v]);
    }
}

// x + x^2 (c[n-1] + c[n-2] x + ... + c[0] x^(n-1)), the form of e^r - 1 and of ln(1 + f), for the
// N vectors of a block: the Horner steps from c[0], the highest coefficient, then a product by x
// rounded on its own in every implementation, then the product by x and the sum with x as the
// one step that the fused kernels fuse.
template <class L, std::size_t N, std::size_t n>
ZEVRA_ALWAYS_INLINE void linearPlusSquareTimes(const double (&c)[n], const typename L::D (&x)[N], typename L::D (&p)[N])
{
    const typename L::D highest = shared<L, N>(L::constant(c[0]));
    ZEVRA_EACH_REGISTER
    for (std::size_t v = 0; v < N; ++v)
        p[v] = highest;
    ZEVRA_EACH_STEP
    for (std::size_t i = 1; i < n; ++i)
        hornerStep<L>(p, x, c[i]);
    ZEVRA_EACH_REGISTER
    for (std::size_t v = 0; v < N; ++v) {
        p[v] = L::mul(p[v], x[v]);
        p[v] = L::mulAdd(p[v], x[v], x[v]);
        // Here, not where p is next used: GCC would move these two steps of every vector to the
        // end of the block, next to its stores, and keep both x and p of every vector alive
        // until then, more registers than there are.
        if constexpr (N > 1)
            L::barrier(p[v]);
    }
}

} // namespace zevra::math::inline ZEVRA_TARGET
