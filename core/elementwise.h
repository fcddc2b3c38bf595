// SPDX-License-Identifier: BSD-3-Clause
// The element-wise Core functions as plain loops over the elements, in increasing order: the
// portable implementations, and the rows that compile the same loops for wider lanes.
//
// Every output element depends only on the inputs at its own index, so the compiler may vectorise
// these loops without changing a single result bit; each input is read before the output at its
// index is written, so an output may be an input array itself. Elements are loaded and stored
// through base/memory.h: the interface accepts arrays at any address, even one that is not a
// multiple of the element size.
//
// An output beyond the streaming threshold leaves the loops through non-temporal stores
// (base/streaming.h); only the stores change, never a result.
//
// Where the compiler makes poor vector code of a binary loop for some instruction set, the
// generation built for it does the leading whole vectors itself: its VectorPhase computes them
// lane by lane with the same arithmetic, and the plain loop does the rest. PlainLoop leaves every
// element to the plain loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/computational_exports.h"
#include "base/memory.h"
#include "base/streaming.h"
#include "base/target.h"
#include "core/element_ops.h"
#include "zevra.h"

namespace zevra::core::inline ZEVRA_TARGET {

struct PlainLoop {
    // How many leading elements were done: none.
    template <class Operation, class Input, class Output>
    ZEVRA_ALWAYS_INLINE static zevSize binary(const Input*, const Input*, Output*, zevSize)
    {
        return 0;
    }
};

// The vector phases' products of bytes, on a register of 16-bit words (a vector type of the
// compiler's, as wide as the generation's registers): the low byte of each product in place. The
// low 8 bits of a product depend only on the low 8 bits of its factors, so the words' products
// hold the even bytes' products in their low bytes, and the odd bytes shifted down times the odd
// bytes of y in place (their low bytes cleared) the odd bytes' products in their high bytes. Two
// multiplications and four logical operations for the register, where compilers unpack both
// factors to words and gather the low bytes back through the shuffle units.
template <class Words>
ZEVRA_ALWAYS_INLINE Words bytesProduct(Words x, Words y)
{
    const Words even = (x * y) & 0x00FF;
    const Words odd = (x >> 8) * (y & 0xFF00);
    return even | odd;
}

// The loops, each over elements [first, first + length) of its inputs into result[0, length).
template <class Operation, class VectorPhase, class Input, class Output>
struct BinaryLoop {
    const Input* x;
    const Input* y;
    ZEVRA_ALWAYS_INLINE void operator()(zevSize first, zevSize length, Output* result) const
    {
        const Input* x = this->x + first;
        const Input* y = this->y + first;
        for (zevSize i = VectorPhase::template binary<Operation>(x, y, result, length); i < length; ++i)
            unalignedStore(result + i,
                           Operation::apply(widen<Output>(unalignedLoad(x + i)), widen<Output>(unalignedLoad(y + i))));
    }
};

template <class T>
struct NegateLoop {
    const T* x;
    ZEVRA_ALWAYS_INLINE void operator()(zevSize first, zevSize length, T* result) const
    {
        const T* x = this->x + first;
        for (zevSize i = 0; i < length; ++i)
            unalignedStore(result + i, negate(unalignedLoad(x + i)));
    }
};

// Rounded twice, never fused: the product is rounded to T before the sum.
template <class T>
struct MultiplyAddLoop {
    const T* x;
    const T* y;
    const T* z;
    ZEVRA_ALWAYS_INLINE void operator()(zevSize first, zevSize length, T* result) const
    {
        const T* x = this->x + first;
        const T* y = this->y + first;
        const T* z = this->z + first;
        for (zevSize i = 0; i < length; ++i) {
            const T product = unalignedLoad(x + i) * unalignedLoad(y + i);
            unalignedStore(result + i, T(product + unalignedLoad(z + i)));
        }
    }
};

// Runs loop over all elements into result; with `streaming`, streams them out (base/streaming.h)
// where the arrays together are that large and the output overlaps none of the inputs.
template <bool streaming, class Output, class Loop, class... Inputs>
ZEVRA_ALWAYS_INLINE zevStatus elementwise(Output* result, zevSize length, const Loop& loop, const Inputs*... inputs)
{
    // Calls this large are rare and long: the test costs one comparison with a loaded value.
    const std::size_t bytes = length * sizeof(Output);
    if (streaming && streams(bytes + ((length * sizeof(Inputs)) + ...)) &&
        !(overlap(result, bytes, inputs, length * sizeof(Inputs)) || ...)) [[unlikely]]
        streamOutput(result, length, loop);
    else
        loop(0, length, result);
    return zevStatusOk;
}

// A generation whose registers can go to memory without the cache straight from its vector loop
// says so in its VectorPhase: streamBytes, the bytes of its vectors; load(p), a vector of the
// elements at p, any address; and stream(p, v), the non-temporal store of v to an address aligned
// to its size. Its streamed Add, Subtract and Multiply of floating-point elements then compute
// whole vectors and store each as it is, a whole line at a time, where the chunks through a buffer
// take two passes over every byte and 16-byte stores (0.86 of a streaming loop's bandwidth on a
// Zen 5, Add V64f at 4 M elements).
template <class VectorPhase, class Input, class Output>
concept StreamsFromRegisters = std::is_floating_point_v<Input> && std::is_same_v<Input, Output> &&
                               requires { VectorPhase::streamBytes; };

template <class Operation, class V>
ZEVRA_ALWAYS_INLINE V operate(V a, V b)
{
    if constexpr (std::is_same_v<Operation, Add>)
        return a + b;
    else if constexpr (std::is_same_v<Operation, Subtract>)
        return a - b;
    else
        return a * b;
}

// Elements one at a time until the output reaches the vectors' boundary (an output aligned to its
// elements, which the caller checks, does), then whole vectors, four at a time, then the rest one
// at a time; the single elements by the plain loop, every lane by the same IEEE operation. Out of
// line and with internal linkage for the reasons of streamOutput (base/streaming.h).
namespace {
template <class Operation, class VectorPhase, class T>
[[gnu::noinline]] void streamFromRegisters(const T* x, const T* y, T* result, zevSize length)
{
    constexpr std::size_t bytes = VectorPhase::streamBytes, lanes = bytes / sizeof(T);
    const BinaryLoop<Operation, PlainLoop, T, T> loop{x, y};
    const zevSize toBoundary = ((0 - reinterpret_cast<std::uintptr_t>(result)) % bytes) / sizeof(T);
    const zevSize head = toBoundary < length ? toBoundary : length;
    loop(0, head, result);
    const auto vector = [&](zevSize i) { VectorPhase::stream(result + i, operate<Operation>(VectorPhase::load(x + i), VectorPhase::load(y + i))); };
    zevSize i = head;
    for (; length - i >= 4 * lanes; i += 4 * lanes) {
        vector(i);
        vector(i + lanes);
        vector(i + 2 * lanes);
        vector(i + 3 * lanes);
    }
    for (; length - i >= lanes; i += lanes)
        vector(i);
    loop(i, length - i, result + i);
    _mm_sfence();
}
} // namespace

template <class Operation, class VectorPhase, bool streaming, class Input, class Output>
ZEVRA_ALWAYS_INLINE zevStatus binary(const Input* x, const Input* y, Output* result, zevSize length)
{
    if constexpr (streaming && StreamsFromRegisters<VectorPhase, Input, Output>) {
        const std::size_t bytes = length * sizeof(Output);
        if (streams(3 * bytes) && isElementAligned(result) && !overlap(result, bytes, x, bytes) && !overlap(result, bytes, y, bytes))
            [[unlikely]] {
            streamFromRegisters<Operation, VectorPhase>(x, y, result, length);
            return zevStatusOk;
        }
    }
    return elementwise<streaming>(result, length, BinaryLoop<Operation, VectorPhase, Input, Output>{x, y}, x, y);
}

// The loops of the operations that are not binary: one each (core/element_ops.h).
template <class Operation, bool streaming, class T>
ZEVRA_ALWAYS_INLINE zevStatus unary(const T* x, T* result, zevSize length)
{
    static_assert(std::is_same_v<Operation, Negate>, "the one unary loop is the negation's");
    return elementwise<streaming>(result, length, NegateLoop<T>{x}, x);
}

template <class Operation, bool streaming, class T>
ZEVRA_ALWAYS_INLINE zevStatus ternary(const T* x, const T* y, const T* z, T* result, zevSize length)
{
    static_assert(std::is_same_v<Operation, MultiplyAdd>, "the one ternary loop is the multiply-add's");
    return elementwise<streaming>(result, length, MultiplyAddLoop<T>{x, y, z}, x, y, z);
}

// The multiplier is read once, before any element: y may point into z.
template <class Operation, class T>
ZEVRA_ALWAYS_INLINE zevStatus scalarInPlace(const T* x, const T* y, T* z, zevSize length)
{
    static_assert(std::is_same_v<Operation, MultiplyAdd>, "the one loop in place is the multiply-add's");
    if (length == 0)
        return zevStatusOk;
    const T s = unalignedLoad(y);
    for (zevSize i = 0; i < length; ++i) {
        const T product = unalignedLoad(x + i) * s;
        unalignedStore(z + i, T(product + unalignedLoad(z + i)));
    }
    return zevStatusOk;
}

} // namespace zevra::core::inline ZEVRA_TARGET

// Defines all 46 element-wise functions in the current namespace from the loops above, one for
// each row of the export table by its shape, the binary ones with the vector phase VectorPhase
// (core::PlainLoop, or a generation's own); `streaming` (true in the library) says whether
// outputs beyond the threshold stream.
#define ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(VectorPhase, streaming) \
    using ElementwiseVectorPhase = VectorPhase;                    \
    constexpr bool elementwiseStreaming = streaming;               \
    ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_DEFINE_ELEMENTWISE)

#define ZEVRA_DEFINE_ELEMENTWISE(name, family, operation, shape, Input, Output, ...) \
    ZEVRA_DEFINE_ELEMENTWISE_##shape(name, ::zevra::core::operation, Input, Output)
#define ZEVRA_DEFINE_ELEMENTWISE_binary(name, Operation, Input, Output)                                                \
    zevStatus name(const Input* x, const Input* y, Output* result, zevSize length)                                  \
    {                                                                                                              \
        return ::zevra::core::binary<Operation, ElementwiseVectorPhase, elementwiseStreaming>(x, y, result, length); \
    }
#define ZEVRA_DEFINE_ELEMENTWISE_unary(name, Operation, T, Output)                         \
    zevStatus name(const T* x, T* result, zevSize length)                                \
    {                                                                                    \
        return ::zevra::core::unary<Operation, elementwiseStreaming>(x, result, length); \
    }
#define ZEVRA_DEFINE_ELEMENTWISE_ternary(name, Operation, T, Output)                                  \
    zevStatus name(const T* x, const T* y, const T* z, T* result, zevSize length)                   \
    {                                                                                               \
        return ::zevra::core::ternary<Operation, elementwiseStreaming>(x, y, z, result, length); \
    }
#define ZEVRA_DEFINE_ELEMENTWISE_scalarInPlace(name, Operation, T, Output) \
    zevStatus name(const T* x, const T* y, T* z, zevSize length) { return ::zevra::core::scalarInPlace<Operation>(x, y, z, length); }
