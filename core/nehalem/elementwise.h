// The element-wise Nehalem kernels, written once: the three phases every kernel walks, the loop
// shapes of its vector phase, and the vector work per register. Each kernel is one line in
// elementwise_sse2.cpp or elementwise_sse4_1.cpp that names its loop shape, block and step.
//
// Three phases: single elements until the alignment target (result or y) sits on a 16-byte
// boundary, whole blocks with SSE, then the remaining elements one by one. The single elements
// are computed by core/element_ops.h, exactly as the portable loop computes them, and the vector
// work gives the same bits lane by lane, so no result depends on where the blocks start.
//
// This header is compiled into files built for different instruction sets. Everything in it is
// always inlined, so that no out-of-line copy built with SSE4.1 can be merged by the linker into
// a kernel that must run without it. The registers and their operations are those of the 128-bit
// lanes (simd/sse2.h); the steps that need SSE4.1 exist only in the file built for it, so using
// one in the SSE2 file is a compile error, not a silent use of the instruction.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/inline.h"
#include "base/memory.h"
#include "core/element_ops.h"
#include "simd/sse2.h"
#include "zevra.h"

namespace zevra::nehalem {

template <class T>
using Register = simd::Sse2::Register<T>;

// One packed operation of the portable arithmetic on the lanes of T, in the given 128-bit lanes
// type: Sse2, or Sse4_1 for the 32-bit low products (PMULLD).
template <class Lanes, class Operation, class T>
ZEVRA_ALWAYS_INLINE Register<T> packed(Register<T> a, Register<T> b)
{
    if constexpr (std::is_same_v<Operation, core::Add>)
        return Lanes::template add<T>(a, b);
    else if constexpr (std::is_same_v<Operation, core::Subtract>)
        return Lanes::template sub<T>(a, b);
    else {
        static_assert(std::is_same_v<Operation, core::Multiply>);
        return Lanes::template mul<T>(a, b);
    }
}

// -- Vector work per register (the steps of the loop shapes) -----------------------------------

// The array a kernel brings to a 16-byte boundary before its vector loop.
enum class AlignmentTarget { result, y };

// Straight loops: 16 bytes of x and y loaded unaligned, one packed operation, an aligned store.
template <class Operation_, class T>
struct SameWidth {
    using Operation = Operation_;
    using Input = T;
    using Output = T;
    static constexpr AlignmentTarget target = AlignmentTarget::result;
    static constexpr std::size_t elements = simd::Sse2::lanesOf<T>;
    struct Operands {
        __m128i x, y;
    };

    ZEVRA_ALWAYS_INLINE static Operands load(const T* x, const T* y)
    {
        return {simd::Sse2::loadUnaligned(x), simd::Sse2::loadUnaligned(y)};
    }
    ZEVRA_ALWAYS_INLINE static void store(T* result, Operands in)
    {
        simd::Sse2::storeAligned(result, packed<simd::Sse2, Operation, T>(in.x, in.y));
    }
};

// 16-by-16-to-32-bit products, eight at a time: PMULLW gives the low and PMULHUW (unsigned) or
// PMULHW (signed) the high halves of the eight products, and interleaving the halves word by
// word (PUNPCKLWD, PUNPCKHWD) gives the four 32-bit products of each half, in element order.
template <class T>
struct HalvesJoined {
    static_assert(sizeof(T) == 2);
    using Operation = core::Multiply;
    using Input = T;
    using Output = std::conditional_t<std::is_signed_v<T>, zev32s, zev32u>;
    static constexpr AlignmentTarget target = AlignmentTarget::result;
    static constexpr std::size_t elements = 8;
    struct Operands {
        __m128i x, y;
    };

    ZEVRA_ALWAYS_INLINE static Operands load(const T* x, const T* y)
    {
        return {simd::Sse2::loadUnaligned(x), simd::Sse2::loadUnaligned(y)};
    }
    ZEVRA_ALWAYS_INLINE static void store(Output* result, Operands in)
    {
        const __m128i low = _mm_mullo_epi16(in.x, in.y);
        const __m128i high = std::is_signed_v<T> ? _mm_mulhi_epi16(in.x, in.y) : _mm_mulhi_epu16(in.x, in.y);
        simd::Sse2::storeAligned(result, _mm_unpacklo_epi16(low, high));
        simd::Sse2::storeAligned(result + 4, _mm_unpackhi_epi16(low, high));
    }
};

// Pipelined loops over eight registers: x loaded unaligned, y the aligned memory operand of the
// arithmetic instruction itself (ADDPS, MULPD, PMULLW, PMULLD, ...), result stored unaligned.
template <class Operation_, class T, class Lanes = simd::Sse2>
struct WithAlignedY {
    using Operation = Operation_;
    using Input = T;
    using Output = T;
    using Register = nehalem::Register<T>;
    static constexpr AlignmentTarget target = AlignmentTarget::y;
    static constexpr std::size_t elements = Lanes::template lanesOf<T>;

    ZEVRA_ALWAYS_INLINE static Register load(const T* x) { return Lanes::loadUnaligned(x); }
    ZEVRA_ALWAYS_INLINE static Register combine(Register x, const T* y)
    {
        return packed<Lanes, Operation, T>(x, Lanes::loadAligned(y));
    }
    ZEVRA_ALWAYS_INLINE static void store(T* result, Register value) { Lanes::storeUnaligned(result, value); }
};

// -- Steps that need SSE4.1 --

#if defined(__SSE4_1__)
// Straight loops of the widening Add and Subtract: 8 bytes of x and y widened in the load, one
// packed operation in the output's width, an aligned store.
template <class Operation_, class In, class Out>
struct Widened {
    using Operation = Operation_;
    using Input = In;
    using Output = Out;
    static constexpr AlignmentTarget target = AlignmentTarget::result;
    static constexpr std::size_t elements = simd::Sse4_1::lanesOf<Out>;
    struct Operands {
        __m128i x, y;
    };

    ZEVRA_ALWAYS_INLINE static Operands load(const In* x, const In* y)
    {
        return {simd::Sse4_1::loadWidened<In, Out>(x), simd::Sse4_1::loadWidened<In, Out>(y)};
    }
    ZEVRA_ALWAYS_INLINE static void store(Out* result, Operands in)
    {
        simd::Sse4_1::storeAligned(result, packed<simd::Sse4_1, Operation, Out>(in.x, in.y));
    }
};


// Pipelined loops over six registers: 32-by-32-to-64-bit products, two per register. Both inputs
// are loaded 8 bytes at a time and zero-extended (PMOVZXDQ) into 64-bit lanes; PMULUDQ and PMULDQ
// read only the low 32 bits of each lane, PMULDQ as signed numbers, so zero extension serves the
// signed products as well. Results are stored aligned.
template <class In, class Out>
struct WidenedProduct {
    static_assert(sizeof(In) == 4 && sizeof(Out) == 8 && std::is_signed_v<In> == std::is_signed_v<Out>);
    using Operation = core::Multiply;
    using Input = In;
    using Output = Out;
    using Register = __m128i;
    static constexpr AlignmentTarget target = AlignmentTarget::result;
    static constexpr std::size_t elements = 2;

    ZEVRA_ALWAYS_INLINE static __m128i load(const In* x)
    {
        __m128i widened = _mm_cvtepu32_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(x)));
#if defined(__clang__)
        // clang turns PMULUDQ into a 64-bit multiply of operands masked to 32 bits, drops the
        // masks it proves redundant after the zero extension, and then cannot prove it again for
        // the registers carried across the loop's back edge: it expands those into a full 64-bit
        // multiply of three PMULUDQ. The empty asm hides the zero extension; it emits nothing.
        asm("" : "+x"(widened));
#endif
        return widened;
    }
    ZEVRA_ALWAYS_INLINE static __m128i combine(__m128i x, const In* y)
    {
        return std::is_signed_v<In> ? _mm_mul_epi32(x, load(y)) : _mm_mul_epu32(x, load(y));
    }
    ZEVRA_ALWAYS_INLINE static void store(Out* result, __m128i value) { simd::Sse4_1::storeAligned(result, value); }
};
#endif

// -- Loop shapes -------------------------------------------------------------------------------
//
// Each shape runs its vector phase over whole blocks of Block elements, advancing the three
// pointers and counting down length as it goes; it leaves fewer than Block elements. Every
// element of x and y is read before the result at its own index is written, so a result that is
// x itself or y itself gives the portable results.

// Each round loads all its inputs, computes, and stores all its results before the next begins.
template <std::size_t Block, class Step_>
struct Straight {
    using Step = Step_;
    using Input = typename Step::Input;
    using Output = typename Step::Output;
    static constexpr std::size_t steps = Block / Step::elements;
    static_assert(steps * Step::elements == Block && steps >= 2);
    static_assert(Step::target == AlignmentTarget::result, "straight loops store aligned");

    ZEVRA_ALWAYS_INLINE static void run(const Input*& x, const Input*& y, Output*& result, zevSize& length)
    {
        constexpr std::size_t e = Step::elements;
        for (; length >= Block; x += Block, y += Block, result += Block, length -= Block) {
            typename Step::Operands in[steps];
            ZEVRA_EACH_REGISTER
            for (std::size_t s = 0; s < steps; ++s)
                in[s] = Step::load(x + s * e, y + s * e);
            ZEVRA_EACH_REGISTER
            for (std::size_t s = 0; s < steps; ++s)
                Step::store(result + s * e, in[s]);
        }
    }
};

// Software-pipelined over Registers registers: a block is one value of x per register. The
// prologue loads x of the first block into all registers and combines the first Ahead of them
// with y. Each round finishes the remaining registers of its block, then stores the block
// register by register, reloading each freed register with x of the next block and combining the
// first Ahead of those at once, so that the loads and the arithmetic of the next block overlap
// the stores of this one. A round runs only when the next block exists in full; the epilogue
// finishes and stores the last block.
template <std::size_t Block, std::size_t Registers, std::size_t Ahead, class Step_>
struct Pipelined {
    using Step = Step_;
    using Input = typename Step::Input;
    using Output = typename Step::Output;
    static_assert(Block == Registers * Step::elements && 0 < Ahead && Ahead < Registers);

    ZEVRA_ALWAYS_INLINE static void run(const Input*& x, const Input*& y, Output*& result, zevSize& length)
    {
        constexpr std::size_t e = Step::elements;
        if (length < Block)
            return;
        typename Step::Register r[Registers];

        ZEVRA_EACH_REGISTER
        for (std::size_t i = 0; i < Registers; ++i)
            r[i] = Step::load(x + i * e);
        ZEVRA_EACH_REGISTER
        for (std::size_t i = 0; i < Ahead; ++i)
            r[i] = Step::combine(r[i], y + i * e);

        for (; length >= 2 * Block; x += Block, y += Block, result += Block, length -= Block) {
            ZEVRA_EACH_REGISTER
            for (std::size_t i = Ahead; i < Registers; ++i)
                r[i] = Step::combine(r[i], y + i * e);
            ZEVRA_EACH_REGISTER
            for (std::size_t i = 0; i < Registers; ++i) {
                Step::store(result + i * e, r[i]);
                r[i] = Step::load(x + Block + i * e);
                if (i < Ahead)
                    r[i] = Step::combine(r[i], y + Block + i * e);
            }
        }

        ZEVRA_EACH_REGISTER
        for (std::size_t i = Ahead; i < Registers; ++i)
            r[i] = Step::combine(r[i], y + i * e);
        ZEVRA_EACH_REGISTER
        for (std::size_t i = 0; i < Registers; ++i)
            Step::store(result + i * e, r[i]);
        x += Block;
        y += Block;
        result += Block;
        length -= Block;
    }
};

// -- The three phases --------------------------------------------------------------------------

// One element of the peel or tail loop, with the arithmetic of the portable implementation. The
// arrays may sit at any address, so the element is moved as bytes.
template <class Operation, class In, class Out>
ZEVRA_ALWAYS_INLINE void scalarStep(const In*& x, const In*& y, Out*& result)
{
    unalignedStore(result, Operation::apply(core::widen<Out>(unalignedLoad(x)), core::widen<Out>(unalignedLoad(y))));
    ++x;
    ++y;
    ++result;
}

template <class Loop>
ZEVRA_ALWAYS_INLINE zevStatus threePhases(const typename Loop::Input* x, const typename Loop::Input* y,
                                          typename Loop::Output* result, zevSize length)
{
    using Step = typename Loop::Step;
    using Operation = typename Step::Operation;

    // A target whose address is not a multiple of its element size never reaches a boundary;
    // this loop then does every element.
    for (; length != 0 && !isAligned(Step::target == AlignmentTarget::y ? static_cast<const void*>(y) : result, 16); --length)
        scalarStep<Operation>(x, y, result);

    Loop::run(x, y, result, length);

    for (; length != 0; --length)
        scalarStep<Operation>(x, y, result);
    return zevStatusOk;
}

// Defines the kernel `name` as the three phases around the vector loop `Loop`.
#define ZEVRA_ELEMENTWISE_KERNEL(name, ...)                                                          \
    zevStatus name(const __VA_ARGS__::Input* x, const __VA_ARGS__::Input* y, __VA_ARGS__::Output* result, \
                   zevSize length)                                                                    \
    {                                                                                                 \
        return threePhases<__VA_ARGS__>(x, y, result, length);                                        \
    }

} // namespace zevra::nehalem
