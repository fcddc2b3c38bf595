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
// a kernel that must run without it. Calling an SSE4.1 intrinsic from the SSE2 file is a compile
// error, not a silent use of the instruction.
#pragma once

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/element_ops.h"
#include "zevra.h"

namespace zevra::nehalem {

// -- 16-byte registers ------------------------------------------------------------------------

template <class T>
struct RegisterOf {
    using type = __m128i;
};
template <>
struct RegisterOf<float> {
    using type = __m128;
};
template <>
struct RegisterOf<double> {
    using type = __m128d;
};
template <class T>
using Register = typename RegisterOf<T>::type;

template <class T>
inline constexpr std::size_t lanes = 16 / sizeof(T);

template <class T>
ZEVRA_ALWAYS_INLINE Register<T> loadUnaligned(const T* p)
{
    if constexpr (std::is_same_v<T, float>)
        return _mm_loadu_ps(p);
    else if constexpr (std::is_same_v<T, double>)
        return _mm_loadu_pd(p);
    else
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

template <class T>
ZEVRA_ALWAYS_INLINE Register<T> loadAligned(const T* p)
{
    if constexpr (std::is_same_v<T, float>)
        return _mm_load_ps(p);
    else if constexpr (std::is_same_v<T, double>)
        return _mm_load_pd(p);
    else
        return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

template <class T>
ZEVRA_ALWAYS_INLINE void storeUnaligned(T* p, Register<T> value)
{
    if constexpr (std::is_same_v<T, float>)
        _mm_storeu_ps(p, value);
    else if constexpr (std::is_same_v<T, double>)
        _mm_storeu_pd(p, value);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value);
}

template <class T>
ZEVRA_ALWAYS_INLINE void storeAligned(T* p, Register<T> value)
{
    if constexpr (std::is_same_v<T, float>)
        _mm_store_ps(p, value);
    else if constexpr (std::is_same_v<T, double>)
        _mm_store_pd(p, value);
    else
        _mm_store_si128(reinterpret_cast<__m128i*>(p), value);
}

// Eight bytes of In widened to lanes of Out: zero extension from unsigned, sign extension from
// signed elements, as the portable widening does. The 8-byte load folds into PMOVZX/PMOVSX as
// its memory operand, so not a byte beyond the eight is read.
template <class In, class Out>
ZEVRA_ALWAYS_INLINE __m128i loadWidened(const In* p)
{
    static_assert(sizeof(Out) == 2 * sizeof(In));
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    constexpr bool sign = std::is_signed_v<In>;
    if constexpr (sizeof(In) == 1)
        return sign ? _mm_cvtepi8_epi16(bytes) : _mm_cvtepu8_epi16(bytes);
    else if constexpr (sizeof(In) == 2)
        return sign ? _mm_cvtepi16_epi32(bytes) : _mm_cvtepu16_epi32(bytes);
    else
        return sign ? _mm_cvtepi32_epi64(bytes) : _mm_cvtepu32_epi64(bytes);
}

// One packed operation on the lanes of T. Integer lanes wrap like the portable arithmetic; the
// low half of a product (PMULLW, PMULLD) is the product modulo 2 to the lane width, whatever the
// signedness. Floating-point lanes are one IEEE operation each, rounded once.
template <class Operation, class T>
ZEVRA_ALWAYS_INLINE Register<T> packed(Register<T> a, Register<T> b)
{
    constexpr bool add = std::is_same_v<Operation, core::Add>;
    constexpr bool subtract = std::is_same_v<Operation, core::Subtract>;
    static_assert(add || subtract || std::is_same_v<Operation, core::Multiply>);
    if constexpr (std::is_same_v<T, float>)
        return add ? _mm_add_ps(a, b) : subtract ? _mm_sub_ps(a, b) : _mm_mul_ps(a, b);
    else if constexpr (std::is_same_v<T, double>)
        return add ? _mm_add_pd(a, b) : subtract ? _mm_sub_pd(a, b) : _mm_mul_pd(a, b);
    else if constexpr (add) {
        if constexpr (sizeof(T) == 1)
            return _mm_add_epi8(a, b);
        else if constexpr (sizeof(T) == 2)
            return _mm_add_epi16(a, b);
        else if constexpr (sizeof(T) == 4)
            return _mm_add_epi32(a, b);
        else
            return _mm_add_epi64(a, b);
    } else if constexpr (subtract) {
        if constexpr (sizeof(T) == 1)
            return _mm_sub_epi8(a, b);
        else if constexpr (sizeof(T) == 2)
            return _mm_sub_epi16(a, b);
        else if constexpr (sizeof(T) == 4)
            return _mm_sub_epi32(a, b);
        else
            return _mm_sub_epi64(a, b);
    } else {
        static_assert(sizeof(T) == 2 || sizeof(T) == 4, "SSE multiplies 16- and 32-bit lanes only");
        if constexpr (sizeof(T) == 2)
            return _mm_mullo_epi16(a, b);
        else
            return _mm_mullo_epi32(a, b);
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
    static constexpr std::size_t elements = lanes<T>;
    struct Operands {
        __m128i x, y;
    };

    ZEVRA_ALWAYS_INLINE static Operands load(const T* x, const T* y) { return {loadUnaligned(x), loadUnaligned(y)}; }
    ZEVRA_ALWAYS_INLINE static void store(T* result, Operands in) { storeAligned(result, packed<Operation, T>(in.x, in.y)); }
};

// Straight loops of the widening Add and Subtract: 8 bytes of x and y widened in the load, one
// packed operation in the output's width, an aligned store.
template <class Operation_, class In, class Out>
struct Widened {
    using Operation = Operation_;
    using Input = In;
    using Output = Out;
    static constexpr AlignmentTarget target = AlignmentTarget::result;
    static constexpr std::size_t elements = lanes<Out>;
    struct Operands {
        __m128i x, y;
    };

    ZEVRA_ALWAYS_INLINE static Operands load(const In* x, const In* y)
    {
        return {loadWidened<In, Out>(x), loadWidened<In, Out>(y)};
    }
    ZEVRA_ALWAYS_INLINE static void store(Out* result, Operands in) { storeAligned(result, packed<Operation, Out>(in.x, in.y)); }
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

    ZEVRA_ALWAYS_INLINE static Operands load(const T* x, const T* y) { return {loadUnaligned(x), loadUnaligned(y)}; }
    ZEVRA_ALWAYS_INLINE static void store(Output* result, Operands in)
    {
        const __m128i low = _mm_mullo_epi16(in.x, in.y);
        const __m128i high = std::is_signed_v<T> ? _mm_mulhi_epi16(in.x, in.y) : _mm_mulhi_epu16(in.x, in.y);
        storeAligned(result, _mm_unpacklo_epi16(low, high));
        storeAligned(result + 4, _mm_unpackhi_epi16(low, high));
    }
};

// Pipelined loops over eight registers: x loaded unaligned, y the aligned memory operand of the
// arithmetic instruction itself (ADDPS, MULPD, PMULLW, PMULLD, ...), result stored unaligned.
template <class Operation_, class T>
struct WithAlignedY {
    using Operation = Operation_;
    using Input = T;
    using Output = T;
    using Register = nehalem::Register<T>;
    static constexpr AlignmentTarget target = AlignmentTarget::y;
    static constexpr std::size_t elements = lanes<T>;

    ZEVRA_ALWAYS_INLINE static Register load(const T* x) { return loadUnaligned(x); }
    ZEVRA_ALWAYS_INLINE static Register combine(Register x, const T* y) { return packed<Operation, T>(x, loadAligned(y)); }
    ZEVRA_ALWAYS_INLINE static void store(T* result, Register value) { storeUnaligned(result, value); }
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
    ZEVRA_ALWAYS_INLINE static void store(Out* result, __m128i value) { storeAligned(result, value); }
};

// Loops over the registers of a block are unrolled completely and early, so that the arrays of
// registers below become registers: unrolled late, GCC keeps them in stack memory.
#define ZEVRA_EACH_REGISTER _Pragma("GCC unroll 16")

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

ZEVRA_ALWAYS_INLINE bool misaligned(const void* p)
{
    return (reinterpret_cast<uintptr_t>(p) & 15) != 0;
}

// One element of the peel or tail loop, with the arithmetic of the portable implementation.
template <class Operation, class In, class Out>
ZEVRA_ALWAYS_INLINE void scalarStep(const In*& x, const In*& y, Out*& result)
{
    *result = Operation::apply(core::widen<Out>(*x), core::widen<Out>(*y));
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
    for (; length != 0 && misaligned(Step::target == AlignmentTarget::y ? static_cast<const void*>(y) : result); --length)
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
