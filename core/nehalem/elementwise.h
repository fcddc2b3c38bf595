// SPDX-License-Identifier: BSD-3-Clause
// The element-wise Nehalem kernels' steps: the loop shapes and the steps that any 128-bit lanes
// type does alike come from core/elementwise_shapes.h, here in SSE2 lanes (or SSE4.1 lanes, for
// PMULLD and the widening loads), and beside them the two steps written with SSE instructions of
// their own: the 16-by-16-to-32-bit products and the 32-by-32-to-64-bit products. Each kernel is
// one line in elementwise_sse2.cpp or elementwise_sse4_1.cpp that names its loop shape, block and
// step.
//
// The registers and their operations are those of the 128-bit lanes (simd/sse2.h); the steps that
// need SSE4.1 exist only in the file built for it, so using one in the SSE2 file is a compile
// error, not a silent use of the instruction.
#pragma once

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/target.h"
#include "core/element_ops.h"
#include "core/elementwise_shapes.h"
#include "simd/sse2.h"
#include "zevra.h"

namespace zevra::nehalem::inline ZEVRA_TARGET {

using core::AlignmentTarget;
using core::Pipelined;
using core::Straight;

template <class Operation, class T>
using SameWidth = core::SameWidth<simd::Sse2, Operation, T>;

template <class Operation, class T, class Lanes = simd::Sse2>
using WithAlignedY = core::WithAlignedY<Lanes, Operation, T>;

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
    static constexpr std::size_t alignment = 16;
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

// -- Steps that need SSE4.1 --

#if defined(__SSE4_1__)
// The widening Add and Subtract: 8 bytes of each input widened in the load (PMOVZX, PMOVSX).
template <class Operation, class In, class Out>
using Widened = core::Widened<simd::Sse4_1, Operation, In, Out>;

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
    static constexpr std::size_t alignment = 16;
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

} // namespace zevra::nehalem::inline ZEVRA_TARGET
