// How every implementation of a Math function walks its arrays: single elements until the input
// is aligned, blocks of independent vectors, then single elements again.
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

#include "base/exact_arithmetic.h"
#include "base/inline.h"
#include "base/memory.h"
#include "zevra.h"

namespace zevra::math {

// The main loop of an implementation.
struct Blocks {
    std::size_t vectors;   // independent vectors per block, their steps interleaved
    std::size_t alignment; // bytes: the input is brought to this boundary before the first block
    bool halves = false;   // each vector of a block is stored as two 16-byte halves
    // A block whose inputs are all ordinary (Path::ordinary) takes the path's arithmetic for
    // ordinary inputs and skips special(): the same results with fewer operations, for one
    // well-predicted branch per block.
    bool ordinaryShortcut = false;
    // After the last block, the elements left take Main's arithmetic too, as one more block whose
    // other elements are copies of the last one, so that they raise no flag of their own. For a
    // walk whose Main and Single give the same results only: a block costs little more than the
    // single elements of a vector's worth, each of which takes a whole vector's operations.
    bool paddedTail = false;
};

// A path may compute some arguments another way, as sin and tan reduce their large arguments and
// those nearest to a multiple of pi/2: reach(in) says what N vectors need (Reach, in
// math/constants.h), arithmetic<Reach::checked>(in, out) is false where they hold an argument
// that the arithmetic finds it cannot compute (out is then of no use), and
// arithmetic<Reach::exact>(in, out) computes such arguments the other way. A block that needs the
// other way is done element by element, each element checked on its own; the other blocks pay the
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

// A vector of a block's results, at any address.
template <Blocks blocks, class L>
ZEVRA_ALWAYS_INLINE void storeResults(zev64f* result, typename L::D y)
{
    if constexpr (blocks.halves)
        L::storeHalves(result, y);
    else
        L::storeUnaligned(result, y);
}

// N vectors of Main's from x (aligned) to result, x read in full before any result is written.
template <Blocks blocks, class Main, std::size_t N>
ZEVRA_ALWAYS_INLINE void vectors(const zev64f* x, zev64f* result)
{
    using L = typename Main::Lanes;
    using D = typename L::D;
    constexpr std::size_t lanes = L::lanes, block = N * lanes;
    D in[N], out[N];
    ZEVRA_EACH_REGISTER
    for (std::size_t v = 0; v < N; ++v)
        in[v] = L::loadAligned(x + v * lanes);
    if constexpr (HasOtherArguments<Main, N>) {
        // Element by element in Main's lanes, whose results are Single's: finding Single's
        // scalar constants in the loop, GCC would load the blocks' vector constants by
        // broadcasting those, an instruction more for each. The inputs are read again from x.
        if (!ownArithmetic<Main>(Main::reach(in), in, out)) [[unlikely]] {
            for (std::size_t i = 0; i < block; ++i)
                oneElement<Main>(x + i, result + i);
            return;
        }
    } else {
        if constexpr (blocks.ordinaryShortcut) {
            if (Main::ordinary(in)) {
                Main::template arithmetic<true>(in, out);
                ZEVRA_EACH_REGISTER
                for (std::size_t v = 0; v < N; ++v)
                    storeResults<blocks, L>(result + v * lanes, out[v]);
                return;
            }
        }
        Main::arithmetic(in, out);
    }
    ZEVRA_EACH_REGISTER
    for (std::size_t v = 0; v < N; ++v)
        storeResults<blocks, L>(result + v * lanes, Main::special(L::loadAligned(x + v * lanes), out[v]));
}

// Main computes the blocks, Single the head and the tail (or Main the tail too, paddedTail; and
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
    static_assert(alignment % (lanes * sizeof(zev64f)) == 0, "the blocks' loads are aligned loads");

    for (; length != 0 && !isAligned(x, alignment); ++x, ++result, --length)
        oneElement<Single>(x, result);

    if constexpr (blocks.paddedTail) {
        // The last elements as one more block, in a copy padded with the last of them: the same
        // code as the blocks' (a loop of its own would have the compiler allocate the blocks'
        // registers around it too, and spill more of them).
        alignas(alignment) zev64f in[block];
        zev64f out[block];
        for (; length != 0; x += block, result += block, length -= length < block ? length : block) {
            const bool last = length < block;
            if (last)
                for (std::size_t i = 0; i < block; ++i)
                    in[i] = x[i < length ? i : length - 1];
            vectors<blocks, Main, N>(last ? in : x, last ? out : result);
            if (last)
                for (std::size_t i = 0; i < length; ++i)
                    result[i] = out[i];
        }
        return zevStatusOk;
    }

    for (; length >= block; x += block, result += block, length -= block)
        vectors<blocks, Main, N>(x, result);
    for (; length != 0; ++x, ++result, --length)
        oneElement<Single>(x, result);
    return zevStatusOk;
}

// What the tests read of an implementation's walk: the elements of its blocks, and the boundary
// in bytes that the head brings the input to.
struct Walk {
    std::size_t block;
    std::size_t alignment;
    bool paddedTail; // the elements after the last block are done as one more block
};

template <Blocks blocks, class Main, class... Single>
consteval Walk walkOf()
{
    return {blocks.vectors * Main::Lanes::lanes, blocks.alignment, blocks.paddedTail};
}

} // namespace zevra::math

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
