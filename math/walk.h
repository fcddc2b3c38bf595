// SPDX-License-Identifier: BSD-3-Clause
// How every implementation of a Math function walks its arrays: single elements until the input
// is aligned, blocks of independent vectors, then single elements again; or, in the rows that
// compute the reference's arithmetic in wider lanes, blocks from the first element and then
// groups of vectors, the last one partial, so that a call costs as many vectors as its elements
// fill, however short.
//
// A function's lane arithmetic comes as a "path" (math/exp/exponential.h and the others): its
// lanes type, arithmetic() for N vectors at once, and special(), the substitutions of special
// values, which work on masks of the input itself. Within one implementation the head, the blocks
// and the tail give every element the same operations, so its result depends only on its input,
// never on its position or on the array's alignment.
//
// The results are stored as computed, however long the arrays (the element-wise functions stream
// theirs beyond the last-level cache, base/streaming.h). A Math function computes for longer than
// its memory takes: on a Zen 5, at 4 M and 16 M doubles, the AVX2 rows spend 1.05-1.45 ns on an
// element, only 4-6% more than at 64 K, in the level-2 cache. Streaming their results measured
// 0.93-1.01 times as fast as storing them (non-temporal stores straight from the registers) and
// 0.80-0.92 times (the element-wise functions' chunks through a buffer), every row, both sizes;
// the AVX-512 rows, twice as fast, at 4 M: 0.82 (exp) to 1.07 (sin) straight from the registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/exact_arithmetic.h"
#include "base/inline.h"
#include "base/memory.h"
#include "math/large_reduction_lanes.h"
#include "zevra.h"

namespace zevra::math {

// What the tests read of an implementation's walk: the elements of its blocks, and the boundary
// in bytes that the head brings the input to (0: none). The same type in every target's code, since the
// tests read the walks of all.
struct Walk {
    std::size_t block;
    std::size_t alignment;
    bool partialVectors; // every element in Main's vectors, the head and the tail partial ones
};

} // namespace zevra::math

namespace zevra::math::inline ZEVRA_TARGET {

// The main loop of an implementation.
struct Blocks {
    std::size_t vectors;   // independent vectors per block, their steps interleaved
    std::size_t alignment = 0; // bytes: the input is brought to this boundary before the first block
    bool halves = false;   // each vector of a block is stored as two 16-byte halves
    // A block whose inputs are all ordinary (Path::ordinary) takes the path's arithmetic for
    // ordinary inputs and skips special(): the same results with fewer operations, for one
    // well-predicted branch per block.
    bool ordinaryShortcut = false;
    // Every element in Main's vectors, as many as the elements need, at any address (for a walk
    // whose Main and Single give the same results only, and with no alignment): the blocks from
    // the first element, then groups of up to GROUP vectors whose last vector is partial. A
    // partial vector reads and writes only its elements (Lanes::loadPartial, storePartial) and
    // computes copies of its first one in its other lanes, which raise no flag of their own.
    bool partialVectors = false;
};

// A path may compute some arguments another way, as sin and tan reduce their large arguments and
// those nearest to a multiple of pi/2: reach(in) says what N vectors need (Reach, in
// math/constants.h), arithmetic<Reach::checked>(in, out) is false where they hold an argument
// that the arithmetic finds it cannot compute (out is then of no use), and
// arithmetic<Reach::exact>(in, out) computes such arguments the other way. A block that needs the
// other way is done element by element, each element checked on its own, or, where the lanes
// reduce those arguments themselves (math/large_reduction_lanes.h), whole; the other blocks pay the
// checks and a branch or two, and their arithmetic stays what it is without such arguments.
template <class Path, std::size_t N>
concept HasOtherArguments = requires(const typename Path::D (&in)[N]) { Path::reach(in); };

// Path's arithmetic where reach() holds it for Reach::ordinary or Reach::checked; false where the
// vectors need the other way.
template <class Path, std::size_t N>
ZEVRA_ALWAYS_INLINE bool ownArithmetic(Reach reach, const typename Path::D (&in)[N], typename Path::D (&out)[N])
{
    if (reach == Reach::ordinary)
        return Path::template arithmetic<Reach::ordinary>(in, out);
    return reach == Reach::checked && Path::template arithmetic<Reach::checked>(in, out);
}

// One element in the first lane of a vector, loaded and stored as bytes, so at any address.
template <class Path>
ZEVRA_ALWAYS_INLINE void oneElement(const zev64f* x, zev64f* result)
{
    using L = typename Path::Lanes;
    const typename L::D in[1] = {L::loadOne(x)};
    typename L::D out[1];
    // A large argument goes the other way only: what the first would compute for it (and the
    // flags that would raise) is of no use.
    if constexpr (HasOtherArguments<Path, 1>) {
        if (!ownArithmetic<Path>(Path::reach(in), in, out)) [[unlikely]]
            Path::template arithmetic<Reach::exact>(in, out);
    } else {
        Path::arithmetic(in, out);
    }
    L::storeOne(result, Path::special(in[0], out[0]));
}

// How vectors() reaches its arrays: whole vectors from an aligned input, at any address, or at
// any address with the last vector partial (Lanes::loadPartial).
enum class Access { aligned, unaligned, partial };

// Vector v of N from x; with Access::partial, of the first `count` elements, which end in the
// last vector.
template <Access access, class L, std::size_t N>
ZEVRA_ALWAYS_INLINE typename L::D loadInputs(const zev64f* x, std::size_t v, std::size_t count)
{
    if constexpr (access == Access::aligned)
        return L::loadAligned(x + v * L::lanes);
    else if constexpr (access == Access::partial)
        if (v == N - 1)
            return L::loadPartial(x + v * L::lanes, count - v * L::lanes);
    return L::loadUnaligned(x + v * L::lanes);
}

// Vector v of N results, at any address.
template <Blocks blocks, Access access, class L, std::size_t N>
ZEVRA_ALWAYS_INLINE void storeResults(zev64f* result, std::size_t v, typename L::D y, std::size_t count)
{
    if constexpr (access == Access::partial) {
        if (v == N - 1) {
            L::storePartial(result + v * L::lanes, count - v * L::lanes, y);
            return;
        }
    }
    if constexpr (blocks.halves)
        L::storeHalves(result + v * L::lanes, y);
    else
        L::storeUnaligned(result + v * L::lanes, y);
}

// N vectors of Main's from x to result, x read in full before any result is written; with
// Access::partial, the first `count` elements, more than N - 1 vectors' worth.
template <Blocks blocks, class Main, std::size_t N, Access access = Access::aligned>
ZEVRA_ALWAYS_INLINE void vectors(const zev64f* x, zev64f* result, std::size_t count = N * Main::Lanes::lanes)
{
    using L = typename Main::Lanes;
    using D = typename L::D;
    D in[N], out[N];
    ZEVRA_EACH_REGISTER
    for (std::size_t v = 0; v < N; ++v)
        in[v] = loadInputs<access, L, N>(x, v, count);
    if constexpr (HasOtherArguments<Main, N>) {
        if (!ownArithmetic<Main>(Main::reach(in), in, out)) [[unlikely]] {
            if constexpr (ReducesInLanes<L>) {
                // The lanes reduce those arguments themselves: the block stays whole.
                Main::template arithmetic<Reach::exact>(in, out);
            } else {
                // Element by element in Main's lanes, whose results are Single's: finding
                // Single's scalar constants in the loop, GCC would load the blocks' vector
                // constants by broadcasting those, an instruction more for each. The inputs are
                // read again from x.
                for (std::size_t i = 0; i < count; ++i)
                    oneElement<Main>(x + i, result + i);
                return;
            }
        }
    } else {
        if constexpr (blocks.ordinaryShortcut) {
            if (Main::ordinary(in)) {
                Main::template arithmetic<true>(in, out);
                ZEVRA_EACH_REGISTER
                for (std::size_t v = 0; v < N; ++v)
                    storeResults<blocks, access, L, N>(result, v, out[v], count);
                return;
            }
        }
        Main::arithmetic(in, out);
    }
    ZEVRA_EACH_REGISTER
    for (std::size_t v = 0; v < N; ++v)
        storeResults<blocks, access, L, N>(result, v, Main::special(loadInputs<access, L, N>(x, v, count), out[v]), count);
}

// N vectors of a walk with partial vectors, out of line and with internal linkage (one copy in
// each object, built for its instruction set): inlined into the walk, the constants of every
// group would be loaded before the first and kept in registers, and spilled, for all of them, so
// that a call of one element would pay for the constants of four vectors and of the blocks.
namespace {
template <Blocks blocks, class Main, std::size_t N, Access access>
[[gnu::noinline]] void group(const zev64f* x, zev64f* result, std::size_t count)
{
    vectors<blocks, Main, N, access>(x, result, count);
}
} // namespace

// The blocks of a walk with partial vectors, `length` a multiple of a block, in a function of their
// own: beside the groups, the compiler would allocate the blocks' registers around their code too.
namespace {
template <Blocks blocks, class Main>
[[gnu::noinline]] void allBlocks(const zev64f* x, zev64f* result, std::size_t length)
{
    constexpr std::size_t block = blocks.vectors * Main::Lanes::lanes;
    for (; length != 0; x += block, result += block, length -= block)
        vectors<blocks, Main, blocks.vectors, Access::unaligned>(x, result);
}
} // namespace

// The last `length` elements, more than G - 1 vectors' worth and at most G: one group of as many
// vectors as they need, the last partial.
template <Blocks blocks, class Main, std::size_t G>
ZEVRA_ALWAYS_INLINE void partialGroup(const zev64f* x, zev64f* result, std::size_t length)
{
    if constexpr (G > 1) {
        if (length <= (G - 1) * Main::Lanes::lanes) {
            partialGroup<blocks, Main, G - 1>(x, result, length);
            return;
        }
    }
    group<blocks, Main, G, Access::partial>(x, result, length);
}

// The elements of a walk with partial vectors after its blocks, fewer than a block: groups of up
// to GROUP vectors, the steps of each group's vectors interleaved as in a block, the last vector
// partial. One vector at a time, each vector's chains of dependent steps would fill the
// processor's queues before the next vector's could start.
inline constexpr std::size_t GROUP = 8;
template <Blocks blocks, class Main>
ZEVRA_ALWAYS_INLINE void lastElements(const zev64f* x, zev64f* result, std::size_t length)
{
    constexpr std::size_t lanes = Main::Lanes::lanes, most = GROUP * lanes;
    for (; length > most; x += most, result += most, length -= most)
        group<blocks, Main, GROUP, Access::unaligned>(x, result, most);
    partialGroup<blocks, Main, GROUP>(x, result, length);
}

// Main computes the blocks, Single the head and the tail (or Main both, partialVectors; and
// Main one lane at a time the elements of the blocks that need the other way,
// HasOtherArguments). With a length of 0 nothing is touched. An input whose address is not a
// multiple of 8 never reaches the boundary and is done entirely in the head. A block is read in
// full before any of its results is written, and the inputs that special() looks at are read
// again from the array just before each vector is stored, so the result may be the input array
// itself.
template <Blocks blocks, class Main, class Single = Main>
ZEVRA_ALWAYS_INLINE zevStatus walk(const zev64f* x, zev64f* result, zevSize length)
{
    using L = typename Main::Lanes;
    // Members of a template argument are used at run time through constants of their own: an
    // unoptimised build would otherwise read them from the argument's object, which every object
    // file that uses it defines as a weak symbol.
    constexpr std::size_t N = blocks.vectors, lanes = L::lanes, block = N * lanes, alignment = blocks.alignment;
    static_assert(blocks.partialVectors ? alignment == 0 : alignment % (lanes * sizeof(zev64f)) == 0,
                  "the blocks' loads are aligned loads, but for those of a walk with partial vectors");

    if constexpr (blocks.partialVectors) {
        if (length >= block) {
            const std::size_t blocked = length / block * block;
            allBlocks<blocks, Main>(x, result, blocked);
            x += blocked, result += blocked, length -= blocked;
        }
        if (length != 0)
            lastElements<blocks, Main>(x, result, length);
        return zevStatusOk;
    }

    for (; length != 0 && !isAligned(x, alignment); ++x, ++result, --length)
        oneElement<Single>(x, result);
    for (; length >= block; x += block, result += block, length -= block)
        vectors<blocks, Main, N>(x, result);
    for (; length != 0; ++x, ++result, --length)
        oneElement<Single>(x, result);
    return zevStatusOk;
}

template <Blocks blocks, class Main, class... Single>
consteval Walk walkOf()
{
    return {blocks.vectors * Main::Lanes::lanes, blocks.alignment, blocks.partialVectors};
}

} // namespace zevra::math::inline ZEVRA_TARGET

// Defines the implementation `name` in the namespace of its generation: the walk with `blocks`
// (in parentheses) of the path Main, and of Single for single elements if given (Main by default);
// and beside it walks::name, the walk as the tests read it, so that its parameters are stated
// here and only here.
#define ZEVRA_MATH_IMPLEMENTATION(name, blocks, ...)                                          \
    namespace walks {                                                                         \
    extern const ::zevra::math::Walk name;                                                    \
    constexpr ::zevra::math::Walk name = ::zevra::math::walkOf<blocks, __VA_ARGS__>();        \
    }                                                                                         \
    zevStatus name(const zev64f* x, zev64f* result, zevSize length)                           \
    {                                                                                         \
        return ::zevra::math::walk<blocks, __VA_ARGS__>(x, result, length);                   \
    }
