// SPDX-License-Identifier: BSD-3-Clause
// The element-wise Core functions in AVX2 lanes, for the processors with AVX2 that no tuned row
// serves: the portable loops of core/elementwise.h, compiled with -mavx2 (and never with FMA:
// nothing here may be fused, see core/CMakeLists.txt), so that they give the portable bits.
//
// The compiler vectorises most of these loops well. For two kinds of binary loops its vector
// code is poor, and the vector phase below does their whole vectors itself, lane by lane with the
// portable arithmetic; the plain loop then does the remaining elements:
// - the widening Add, Subtract and Multiply (the 32-by-32-to-64-bit products among them): the
//   compiler widens with VPMOVZX or VPMOVSX into 256 bits, or spreads 32-bit elements with VPERMQ,
//   and rejoins 128-bit halves with VPERM2I128, all of which cross the 128-bit lanes and cost
//   several operations, or wait on one slow unit, on the processors that split 256-bit operations
//   (the first Zen and its successor) and, in llvm-mca's models, on the Zen 3; below, every step stays inside the lanes
//   and the outputs leave in 16-byte stores, so that the row is faster than the generic one
//   everywhere;
// - 8-bit products: it unpacks the bytes to words, multiplies, and packs the low bytes back with
//   VPSHUFB and a blend; the even and odd bytes of each word can be multiplied in place instead.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/elementwise.h"

namespace zevra::avx2 {
namespace {

// The lanes of T that one 32-byte register holds.
template <class T>
inline constexpr zevSize lanes = 32 / sizeof(T);

ZEVRA_ALWAYS_INLINE __m256i load(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

ZEVRA_ALWAYS_INLINE void store(void* p, __m256i value)
{
    _mm256_storeu_si256(static_cast<__m256i*>(p), value);
}

// The elements of each 128-bit lane of v, as two registers of lanes twice as wide: zero extension
// from unsigned, sign extension from signed elements, as the portable widening does. The low
// register holds the lower half of each lane, the high one the upper half, so that a register of
// 32 bytes of inputs becomes outputs [0, q) and [2q, 3q) in low, [q, 2q) and [3q, 4q) in high, q
// being 16 bytes of outputs (storeFromLanes puts them back in order). VPUNPCK and VPCMPGT stay
// inside 128-bit lanes and run as one operation on every processor with AVX2, where VPMOVZX and
// VPMOVSX into 256 bits do not.
struct Lanes {
    __m256i low, high;
};

template <class In>
ZEVRA_ALWAYS_INLINE Lanes widenInLanes(__m256i v)
{
    const __m256i zero = _mm256_setzero_si256();
    __m256i extension = zero;
    if constexpr (std::is_signed_v<In>) {
        if constexpr (sizeof(In) == 1)
            extension = _mm256_cmpgt_epi8(zero, v);
        else if constexpr (sizeof(In) == 2)
            extension = _mm256_cmpgt_epi16(zero, v);
        else
            extension = _mm256_cmpgt_epi32(zero, v);
    }
    if constexpr (sizeof(In) == 1)
        return {_mm256_unpacklo_epi8(v, extension), _mm256_unpackhi_epi8(v, extension)};
    else if constexpr (sizeof(In) == 2)
        return {_mm256_unpacklo_epi16(v, extension), _mm256_unpackhi_epi16(v, extension)};
    else
        return {_mm256_unpacklo_epi32(v, extension), _mm256_unpackhi_epi32(v, extension)};
}

// Stores 64 bytes of outputs laid out as widenInLanes leaves them, in four 16-byte stores: a
// VPERM2I128 that would rejoin the halves into 32-byte registers costs eight operations on
// processors that split 256-bit operations, and the generic rows store 16 bytes at a time too.
ZEVRA_ALWAYS_INLINE void storeFromLanes(void* p, Lanes v)
{
    __m128i* q = static_cast<__m128i*>(p);
    _mm_storeu_si128(q, _mm256_castsi256_si128(v.low));
    _mm_storeu_si128(q + 1, _mm256_castsi256_si128(v.high));
    _mm_storeu_si128(q + 2, _mm256_extracti128_si256(v.low, 1));
    _mm_storeu_si128(q + 3, _mm256_extracti128_si256(v.high, 1));
}

// One operation on integer lanes of T, wrapping like the portable arithmetic. The products of
// 16-bit lanes keep the low half (VPMULLW), the product modulo 2^16 whatever the signedness.
template <class Operation, class T>
ZEVRA_ALWAYS_INLINE __m256i packed(__m256i a, __m256i b)
{
    if constexpr (std::is_same_v<Operation, core::Add>) {
        if constexpr (sizeof(T) == 2)
            return _mm256_add_epi16(a, b);
        else if constexpr (sizeof(T) == 4)
            return _mm256_add_epi32(a, b);
        else
            return _mm256_add_epi64(a, b);
    } else if constexpr (std::is_same_v<Operation, core::Subtract>) {
        if constexpr (sizeof(T) == 2)
            return _mm256_sub_epi16(a, b);
        else if constexpr (sizeof(T) == 4)
            return _mm256_sub_epi32(a, b);
        else
            return _mm256_sub_epi64(a, b);
    } else {
        static_assert(std::is_same_v<Operation, core::Multiply> && sizeof(T) == 2,
                      "the widening products done by widening both factors are those of bytes");
        return _mm256_mullo_epi16(a, b);
    }
}

// The widening operation on 32 bytes of each input, 64 bytes of outputs in the layout of
// widenInLanes. The exact products of 16-bit elements are their low and high halves (VPMULLW,
// VPMULHUW or VPMULHW) interleaved; those of 32-bit elements come from VPMULUDQ or VPMULDQ, which
// read the low half of each 64-bit lane: the even elements in place, the odd ones shifted down.
template <class Operation, class In, class Out>
ZEVRA_ALWAYS_INLINE Lanes widening(__m256i x, __m256i y)
{
    constexpr bool sign = std::is_signed_v<In>;
    if constexpr (std::is_same_v<Operation, core::Multiply> && sizeof(In) == 2) {
        const __m256i low = _mm256_mullo_epi16(x, y);
        const __m256i high = sign ? _mm256_mulhi_epi16(x, y) : _mm256_mulhi_epu16(x, y);
        return {_mm256_unpacklo_epi16(low, high), _mm256_unpackhi_epi16(low, high)};
    } else if constexpr (std::is_same_v<Operation, core::Multiply> && sizeof(In) == 4) {
        const __m256i xOdd = _mm256_srli_epi64(x, 32), yOdd = _mm256_srli_epi64(y, 32);
        const __m256i even = sign ? _mm256_mul_epi32(x, y) : _mm256_mul_epu32(x, y);
        const __m256i odd = sign ? _mm256_mul_epi32(xOdd, yOdd) : _mm256_mul_epu32(xOdd, yOdd);
        return {_mm256_unpacklo_epi64(even, odd), _mm256_unpackhi_epi64(even, odd)};
    } else {
        const Lanes a = widenInLanes<In>(x), b = widenInLanes<In>(y);
        return {packed<Operation, Out>(a.low, b.low), packed<Operation, Out>(a.high, b.high)};
    }
}

// 16 words of a 32-byte register, for core::bytesProduct.
using Words = uint16_t __attribute__((vector_size(32)));

// The whole vectors of the binary loops named above; none of the others.
struct VectorPhase {
    // Streamed outputs of floating-point elements go from the registers to memory in 32-byte
    // non-temporal stores (core/elementwise.h).
    static constexpr std::size_t streamBytes = 32;
    ZEVRA_ALWAYS_INLINE static __m256 load(const float* p) { return _mm256_loadu_ps(p); }
    ZEVRA_ALWAYS_INLINE static __m256d load(const double* p) { return _mm256_loadu_pd(p); }
    ZEVRA_ALWAYS_INLINE static void stream(float* p, __m256 v) { _mm256_stream_ps(p, v); }
    ZEVRA_ALWAYS_INLINE static void stream(double* p, __m256d v) { _mm256_stream_pd(p, v); }

    template <class Operation, class In, class Out>
    ZEVRA_ALWAYS_INLINE static zevSize binary(const In* x, const In* y, Out* result, zevSize length)
    {
        zevSize i = 0;
        if constexpr (sizeof(Out) == 2 * sizeof(In) && std::is_integral_v<In>) {
            for (; length - i >= lanes<In>; i += lanes<In>)
                storeFromLanes(result + i, widening<Operation, In, Out>(avx2::load(x + i), avx2::load(y + i)));
        } else if constexpr (std::is_same_v<Operation, core::Multiply> && sizeof(In) == 1 && sizeof(Out) == 1) {
            for (; length - i >= lanes<Out>; i += lanes<Out>)
                store(result + i, (__m256i)core::bytesProduct((Words)avx2::load(x + i), (Words)avx2::load(y + i)));
        }
        return i;
    }
};

} // namespace

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(VectorPhase, true)

} // namespace zevra::avx2
