// How every implementation of a Math function walks its arrays: single elements until the input
// is aligned, blocks of independent vectors, then single elements again.
//
// A function's lane arithmetic comes as a "path" (math/exp/exponential.h and the others): its
// lanes type, arithmetic() for N vectors at once, and special(), the substitutions of special
// values, which work on masks of the input itself. Within one implementation the head, the blocks
// and the tail give every element the same operations, so its result depends only on its input,
// never on its position or on the array's alignment.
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
};

// A path may compute some arguments another way, as sin and tan reduce their large arguments:
// anyLarge(in) says whether N vectors may hold one, and arithmetic<true>(in, out) computes them
// that way. A block for which anyLarge() holds is done element by element, each element checked
// on its own; the other blocks pay the check and one branch, and their arithmetic stays what it
// is without large arguments.
template <class Path, std::size_t N>
concept HasLargeArguments = requires(const typename Path::D (&in)[N]) { Path::anyLarge(in); };

// One element in the first lane of a vector, loaded and stored as bytes, so at any address.
template <class Path>
ZEVRA_ALWAYS_INLINE void oneElement(const zev64f* x, zev64f* result)
{
    using L = typename Path::Lanes;
    const typename L::D in[1] = {L::loadOne(x)};
    typename L::D out[1];
    // A large argument goes the other way only: what the first would compute for it (and the
    // flags that would raise) is of no use.
    if constexpr (HasLargeArguments<Path, 1>) {
        if (Path::anyLarge(in)) [[unlikely]]
            Path::template arithmetic<true>(in, out);
        else
            Path::arithmetic(in, out);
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

// Main computes the blocks, Single the head and tail (and the elements of the blocks that hold a
// large argument, HasLargeArguments). With a length of 0 nothing is touched. An
// input whose address is not a multiple of 8 never reaches the boundary and is done entirely in
// the head. A block is read in full before any of its results is written, and the inputs that
// special() looks at are read again from the array just before each vector is stored, so the
// result may be the input array itself.
template <Blocks blocks, class Main, class Single = Main>
ZEVRA_ALWAYS_INLINE zevStatus walk(const zev64f* x, zev64f* result, zevSize length)
{
    using L = typename Main::Lanes;
    using D = typename L::D;
    // Members of a template argument are used at run time through constants of their own: an
    // unoptimised build would otherwise read them from the argument's object, which every object
    // file that uses it defines as a weak symbol.
    constexpr std::size_t N = blocks.vectors, lanes = L::lanes, block = N * lanes, alignment = blocks.alignment;
    static_assert(alignment % (lanes * sizeof(zev64f)) == 0, "the blocks' loads are aligned loads");

    for (; length != 0 && !isAligned(x, alignment); ++x, ++result, --length)
        oneElement<Single>(x, result);

    for (; length >= block; x += block, result += block, length -= block) {
        D in[N], out[N];
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v)
            in[v] = L::loadAligned(x + v * lanes);
        if constexpr (HasLargeArguments<Main, N>) {
            // Element by element in Main's lanes, whose results are Single's: finding Single's
            // scalar constants in the loop, GCC would load the blocks' vector constants by
            // broadcasting those, an instruction more for each.
            if (Main::anyLarge(in)) [[unlikely]] {
                for (std::size_t i = 0; i < block; ++i)
                    oneElement<Main>(x + i, result + i);
                continue;
            }
        }
        if constexpr (blocks.ordinaryShortcut) {
            if (Main::ordinary(in)) {
                Main::template arithmetic<true>(in, out);
                ZEVRA_EACH_REGISTER
                for (std::size_t v = 0; v < N; ++v)
                    storeResults<blocks, L>(result + v * lanes, out[v]);
                continue;
            }
        }
        Main::arithmetic(in, out);
        ZEVRA_EACH_REGISTER
        for (std::size_t v = 0; v < N; ++v)
            storeResults<blocks, L>(result + v * lanes, Main::special(L::loadAligned(x + v * lanes), out[v]));
    }

    for (; length != 0; ++x, ++result, --length)
        oneElement<Single>(x, result);
    return zevStatusOk;
}

// What the tests read of an implementation's walk: the elements of its blocks, and the boundary
// in bytes that the head brings the input to.
struct Walk {
    std::size_t block;
    std::size_t alignment;
};

template <Blocks blocks, class Main, class... Single>
consteval Walk walkOf()
{
    return {blocks.vectors * Main::Lanes::lanes, blocks.alignment};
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
