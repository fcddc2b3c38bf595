// SPDX-License-Identifier: BSD-3-Clause
// 128-bit lanes: Sse2 (baseline x86-64), and where the file's target has them, Sse3 (horizontal
// sums) and Sse4_1 (variable blends, 32-bit minimum and maximum, 64-bit equality, widening
// loads, 32-bit low products). scalar.h says what each operation does lane by lane.
//
// This header is compiled into files built for different instruction sets. Everything in it lives
// in the namespace of the file's instruction sets (base/target.h), so that no out-of-line copy
// built with SSE4.1 or AVX can be merged by the linker into a kernel that must run without it;
// and Sse3 and Sse4_1 exist only in files built for them, so that using one elsewhere is a compile
// error, not a silent use of the instruction.
// Built with -mavx, the same operations are VEX-encoded.
#pragma once

#include <emmintrin.h>
#if defined(__SSE3__)
#include <pmmintrin.h>
#endif
#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/exact_arithmetic.h"
#include "base/inline.h"
#include "base/memory.h"

namespace zevra::simd::inline ZEVRA_TARGET {

// The register of 16 bytes of elements of type T.
template <class T>
struct Register128Of {
    using type = __m128i;
};
template <>
struct Register128Of<float> {
    using type = __m128;
};
template <>
struct Register128Of<double> {
    using type = __m128d;
};

struct Sse2 {
    using D = __m128d;
    using F = __m128;
    using I = __m128i;
    using Mask = __m128d;
    static constexpr std::size_t lanes = 2;
    static constexpr bool fused = false;

    template <class T>
    using Register = typename Register128Of<T>::type;
    template <class T>
    static constexpr std::size_t lanesOf = 16 / sizeof(T);

    ZEVRA_ALWAYS_INLINE static D constant(double v) { return _mm_set1_pd(v); }
    ZEVRA_ALWAYS_INLINE static D constantBits(uint64_t b) { return _mm_set1_pd(bitCast<double>(b)); }
    ZEVRA_ALWAYS_INLINE static I integer(uint64_t b) { return _mm_set1_epi64x(int64_t(b)); }

    // -- Whole registers of any element type, and single elements ------------------------------

    template <class T>
    ZEVRA_ALWAYS_INLINE static Register<T> loadUnaligned(const T* p)
    {
        if constexpr (std::is_same_v<T, float>)
            return _mm_loadu_ps(p);
        else if constexpr (std::is_same_v<T, double>)
            return _mm_loadu_pd(p);
        else
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    }

    template <class T>
    ZEVRA_ALWAYS_INLINE static Register<T> loadAligned(const T* p)
    {
        if constexpr (std::is_same_v<T, float>)
            return _mm_load_ps(p);
        else if constexpr (std::is_same_v<T, double>)
            return _mm_load_pd(p);
        else
            return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    }

    template <class T>
    ZEVRA_ALWAYS_INLINE static void storeUnaligned(T* p, Register<T> value)
    {
        if constexpr (std::is_same_v<T, float>)
            _mm_storeu_ps(p, value);
        else if constexpr (std::is_same_v<T, double>)
            _mm_storeu_pd(p, value);
        else
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), value);
    }

    template <class T>
    ZEVRA_ALWAYS_INLINE static void storeAligned(T* p, Register<T> value)
    {
        if constexpr (std::is_same_v<T, float>)
            _mm_store_ps(p, value);
        else if constexpr (std::is_same_v<T, double>)
            _mm_store_pd(p, value);
        else
            _mm_store_si128(reinterpret_cast<__m128i*>(p), value);
    }

    ZEVRA_ALWAYS_INLINE static D loadOne(const double* p) { return _mm_set_sd(unalignedLoad(p)); }
    ZEVRA_ALWAYS_INLINE static void storeOne(double* p, D v) { unalignedStore(p, _mm_cvtsd_f64(v)); }

    // -- Arithmetic ----------------------------------------------------------------------------

    ZEVRA_ALWAYS_INLINE static D add(D a, D b) { return _mm_add_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static F add(F a, F b) { return _mm_add_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static D sub(D a, D b) { return _mm_sub_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static F sub(F a, F b) { return _mm_sub_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static D mul(D a, D b) { return _mm_mul_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static F mul(F a, F b) { return _mm_mul_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static D div(D a, D b) { return _mm_div_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static F div(F a, F b) { return _mm_div_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static D mulAdd(D a, D b, D c) { return _mm_add_pd(_mm_mul_pd(a, b), c); }
    ZEVRA_ALWAYS_INLINE static F mulAdd(F a, F b, F c) { return _mm_add_ps(_mm_mul_ps(a, b), c); }
    ZEVRA_ALWAYS_INLINE static D reciprocalEstimate(D a) { return _mm_cvtps_pd(_mm_rcp_ps(_mm_cvtpd_ps(a))); }

    // One packed operation on the lanes of T. Integer lanes wrap like the portable arithmetic; the
    // low half of a product (PMULLW) is the product modulo 2 to the lane width, whatever the
    // signedness. Floating-point lanes are one IEEE operation each, rounded once.
    template <class T>
    ZEVRA_ALWAYS_INLINE static Register<T> add(Register<T> a, Register<T> b)
    {
        if constexpr (std::is_same_v<T, float>)
            return _mm_add_ps(a, b);
        else if constexpr (std::is_same_v<T, double>)
            return _mm_add_pd(a, b);
        else if constexpr (sizeof(T) == 1)
            return _mm_add_epi8(a, b);
        else if constexpr (sizeof(T) == 2)
            return _mm_add_epi16(a, b);
        else if constexpr (sizeof(T) == 4)
            return _mm_add_epi32(a, b);
        else
            return _mm_add_epi64(a, b);
    }

    template <class T>
    ZEVRA_ALWAYS_INLINE static Register<T> sub(Register<T> a, Register<T> b)
    {
        if constexpr (std::is_same_v<T, float>)
            return _mm_sub_ps(a, b);
        else if constexpr (std::is_same_v<T, double>)
            return _mm_sub_pd(a, b);
        else if constexpr (sizeof(T) == 1)
            return _mm_sub_epi8(a, b);
        else if constexpr (sizeof(T) == 2)
            return _mm_sub_epi16(a, b);
        else if constexpr (sizeof(T) == 4)
            return _mm_sub_epi32(a, b);
        else
            return _mm_sub_epi64(a, b);
    }

    template <class T>
    ZEVRA_ALWAYS_INLINE static Register<T> mul(Register<T> a, Register<T> b)
    {
        static_assert(std::is_floating_point_v<T> || sizeof(T) == 2, "SSE2 multiplies 16-bit integer lanes only");
        if constexpr (std::is_same_v<T, float>)
            return _mm_mul_ps(a, b);
        else if constexpr (std::is_same_v<T, double>)
            return _mm_mul_pd(a, b);
        else
            return _mm_mullo_epi16(a, b);
    }

    // -- Bits ----------------------------------------------------------------------------------

    ZEVRA_ALWAYS_INLINE static I bits(D v) { return _mm_castpd_si128(v); }
    ZEVRA_ALWAYS_INLINE static D fromBits(I v) { return _mm_castsi128_pd(v); }

    ZEVRA_ALWAYS_INLINE static I bitAnd(I a, I b) { return _mm_and_si128(a, b); }
    ZEVRA_ALWAYS_INLINE static I bitOr(I a, I b) { return _mm_or_si128(a, b); }
    ZEVRA_ALWAYS_INLINE static I bitXor(I a, I b) { return _mm_xor_si128(a, b); }
    ZEVRA_ALWAYS_INLINE static I andNot(I a, I b) { return _mm_andnot_si128(a, b); }
    ZEVRA_ALWAYS_INLINE static D bitAnd(D a, D b) { return _mm_and_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D bitOr(D a, D b) { return _mm_or_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D bitXor(D a, D b) { return _mm_xor_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D andNot(D a, D b) { return _mm_andnot_pd(a, b); }

    // -- Comparisons and selections ------------------------------------------------------------

    ZEVRA_ALWAYS_INLINE static Mask less(D a, D b) { return _mm_cmplt_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask lessEqual(D a, D b) { return _mm_cmple_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask greater(D a, D b) { return _mm_cmpgt_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask greaterEqual(D a, D b) { return _mm_cmpge_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask equal(D a, D b) { return _mm_cmpeq_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask notLess(D a, D b) { return _mm_cmpnlt_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask isNaN(D a) { return _mm_cmpunord_pd(a, a); }
    ZEVRA_ALWAYS_INLINE static Mask both(Mask a, Mask b) { return _mm_and_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask either(Mask a, Mask b) { return _mm_or_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static bool allOf(Mask m) { return _mm_movemask_pd(m) == 0b11; }
    ZEVRA_ALWAYS_INLINE static bool anyOf(Mask m) { return _mm_movemask_pd(m) != 0; }
    ZEVRA_ALWAYS_INLINE static D max(D a, D b) { return _mm_max_pd(a, b); }

    ZEVRA_ALWAYS_INLINE static F upperHalves(D a, D b)
    {
        return _mm_shuffle_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
    }
    ZEVRA_ALWAYS_INLINE static F floatBits(uint32_t b) { return _mm_castsi128_ps(_mm_set1_epi32(int32_t(b))); }
    ZEVRA_ALWAYS_INLINE static F bitAnd(F a, F b) { return _mm_and_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static F max(F a, F b) { return _mm_max_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static F greaterEqual(F a, F b) { return _mm_cmpge_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static bool anyOf(F m) { return _mm_movemask_ps(m) != 0; }

    ZEVRA_ALWAYS_INLINE static D select(Mask m, D a, D b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
    ZEVRA_ALWAYS_INLINE static I select(Mask m, I a, I b) { return bits(select(m, fromBits(a), fromBits(b))); }
    // The sign bit spread over its lane: the arithmetic shift spreads it over the upper 32 bits,
    // the shuffle copies those into the lower 32 (there is no 64-bit arithmetic shift).
    ZEVRA_ALWAYS_INLINE static D selectNegative(D s, D a, D b)
    {
        const __m128i spread = _mm_shuffle_epi32(_mm_srai_epi32(bits(s), 31), _MM_SHUFFLE(3, 3, 1, 1));
        return select(fromBits(spread), a, b);
    }
    ZEVRA_ALWAYS_INLINE static D keepWhere(Mask m, D v) { return _mm_and_pd(m, v); }
    ZEVRA_ALWAYS_INLINE static I keepWhere(Mask m, I v) { return _mm_and_si128(bits(m), v); }
    ZEVRA_ALWAYS_INLINE static D clearWhere(Mask m, D v) { return _mm_andnot_pd(m, v); }

    // -- Integer lanes -------------------------------------------------------------------------

    template <int n>
    ZEVRA_ALWAYS_INLINE static I shiftLeft(I v)
    {
        return _mm_slli_epi64(v, n);
    }
    template <int n>
    ZEVRA_ALWAYS_INLINE static I shiftRight(I v)
    {
        return _mm_srli_epi64(v, n);
    }
    ZEVRA_ALWAYS_INLINE static I add64(I a, I b) { return _mm_add_epi64(a, b); }
    ZEVRA_ALWAYS_INLINE static I sub64(I a, I b) { return _mm_sub_epi64(a, b); }
    // Both 32-bit halves zero: SSE2 compares 32 bits at a time.
    ZEVRA_ALWAYS_INLINE static Mask isZero64(I v)
    {
        const __m128i halves = _mm_cmpeq_epi32(v, _mm_setzero_si128());
        return fromBits(_mm_and_si128(halves, _mm_shuffle_epi32(halves, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    ZEVRA_ALWAYS_INLINE static I add32(I a, I b) { return _mm_add_epi32(a, b); }
    ZEVRA_ALWAYS_INLINE static I sub32(I a, I b) { return _mm_sub_epi32(a, b); }
    ZEVRA_ALWAYS_INLINE static I min32(I a, I b)
    {
        const __m128i aGreater = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(aGreater, b), _mm_andnot_si128(aGreater, a));
    }
    ZEVRA_ALWAYS_INLINE static I max32(I a, I b)
    {
        const __m128i aGreater = _mm_cmpgt_epi32(a, b);
        return _mm_or_si128(_mm_and_si128(aGreater, a), _mm_andnot_si128(aGreater, b));
    }

    ZEVRA_ALWAYS_INLINE static D upperToLower32(D v)
    {
        const __m128 words = _mm_castpd_ps(v);
        return _mm_castps_pd(_mm_shuffle_ps(words, words, _MM_SHUFFLE(3, 3, 1, 1)));
    }
    ZEVRA_ALWAYS_INLINE static D blendUpper32(D a, D b)
    {
        const __m128d upper = fromBits(_mm_set1_epi64x(int64_t(0xFFFFFFFF00000000)));
        return _mm_or_pd(_mm_andnot_pd(upper, a), _mm_and_pd(upper, b));
    }

    ZEVRA_ALWAYS_INLINE static void barrier(D& v) { asm volatile("" : "+x"(v)); }
    ZEVRA_ALWAYS_INLINE static void barrier(F& v) { asm volatile("" : "+x"(v)); }

    // -- Reductions: accumulators of float or double lanes, and their first lane alone ---------

    template <class T>
    ZEVRA_ALWAYS_INLINE static Register<T> zero()
    {
        if constexpr (std::is_same_v<T, float>)
            return _mm_setzero_ps();
        else
            return _mm_setzero_pd();
    }
    // ADDSS and ADDSD pass the other lanes of a through unchanged.
    ZEVRA_ALWAYS_INLINE static F addToFirstLane(F a, float t) { return _mm_add_ss(a, _mm_set_ss(t)); }
    ZEVRA_ALWAYS_INLINE static D addToFirstLane(D a, double t) { return _mm_add_sd(a, _mm_set_sd(t)); }
    ZEVRA_ALWAYS_INLINE static float firstLane(F a) { return _mm_cvtss_f32(a); }
    ZEVRA_ALWAYS_INLINE static double firstLane(D a) { return _mm_cvtsd_f64(a); }

    ZEVRA_ALWAYS_INLINE static void barrier(I& v) { asm volatile("" : "+x"(v)); }
};

#if defined(__SSE3__)
struct Sse3 : Sse2 {
    // Sums of adjacent lanes: a0 + a1, a2 + a3, b0 + b1, b2 + b3 (HADDPS); a0 + a1, b0 + b1 (HADDPD).
    ZEVRA_ALWAYS_INLINE static F horizontalAdd(F a, F b) { return _mm_hadd_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static D horizontalAdd(D a, D b) { return _mm_hadd_pd(a, b); }
};
#endif

#if defined(__SSE4_1__)
struct Sse4_1 : Sse3 {
    // A constant of two equal lanes is loaded whole from its 16-byte slot. Built for SSE4.1, GCC
    // would load one that ends up in a floating-point operation with SSE3's MOVDDUP from 8 bytes,
    // an instruction that the SSE4.1 rows do not require; integer lanes it loads whole, and the
    // empty asm keeps it from turning them back into doubles.
    ZEVRA_ALWAYS_INLINE static I integer(uint64_t b)
    {
        __m128i slot = _mm_set1_epi64x(int64_t(b));
        asm("" : "+x"(slot));
        return slot;
    }
    ZEVRA_ALWAYS_INLINE static D constantBits(uint64_t b) { return _mm_castsi128_pd(integer(b)); }
    ZEVRA_ALWAYS_INLINE static D constant(double v) { return constantBits(bitCast<uint64_t>(v)); }

    // BLENDVPD looks at the sign bit of each lane only: of a full mask, or of the value itself.
    ZEVRA_ALWAYS_INLINE static D select(Mask m, D a, D b) { return _mm_blendv_pd(b, a, m); }
    ZEVRA_ALWAYS_INLINE static I select(Mask m, I a, I b) { return bits(_mm_blendv_pd(fromBits(b), fromBits(a), m)); }
    ZEVRA_ALWAYS_INLINE static D selectNegative(D s, D a, D b) { return _mm_blendv_pd(b, a, s); }

    ZEVRA_ALWAYS_INLINE static Mask isZero64(I v) { return fromBits(_mm_cmpeq_epi64(v, _mm_setzero_si128())); }
    ZEVRA_ALWAYS_INLINE static I min32(I a, I b) { return _mm_min_epi32(a, b); }
    ZEVRA_ALWAYS_INLINE static I max32(I a, I b) { return _mm_max_epi32(a, b); }
    ZEVRA_ALWAYS_INLINE static D blendUpper32(D a, D b)
    {
        return _mm_castps_pd(_mm_blend_ps(_mm_castpd_ps(a), _mm_castpd_ps(b), 0b1010));
    }

    // PMULLD: the low 32 bits of each product.
    using Sse2::mul;
    template <class T>
    ZEVRA_ALWAYS_INLINE static Register<T> mul(Register<T> a, Register<T> b)
    {
        if constexpr (std::is_integral_v<T> && sizeof(T) == 4)
            return _mm_mullo_epi32(a, b);
        else
            return Sse2::mul<T>(a, b);
    }

    // Eight bytes of In widened to lanes of Out: zero extension from unsigned, sign extension from
    // signed elements, as the portable widening does. The 8-byte load folds into PMOVZX/PMOVSX as
    // its memory operand, so not a byte beyond the eight is read.
    template <class In, class Out>
    ZEVRA_ALWAYS_INLINE static __m128i loadWidened(const In* p)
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
};
#endif

} // namespace zevra::simd::inline ZEVRA_TARGET
