// SPDX-License-Identifier: BSD-3-Clause
// 512-bit lanes of AVX-512 (the F, DQ, BW and VL subsets every AVX-512 processor since Skylake
// has): eight doubles per register, with native 64-bit integer lanes and comparisons into mask
// registers. scalar.h says what each operation does lane by lane. Only files built with
// -mavx512f include this header; everything in it lives in the namespace of the file's
// instruction sets (see sse2.h).
#pragma once

#if !defined(__AVX512F__) || !defined(__AVX512DQ__)
#error "simd/avx512.h is for files built with -mavx512f -mavx512dq"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "base/inline.h"
#include "base/memory.h"

namespace zevra::simd::inline ZEVRA_TARGET {

struct Avx512 {
    using D = __m512d;
    using F = __m512;
    using I = __m512i;
    using Mask = __mmask8;       // one bit per double
    using FloatMask = __mmask16; // one bit per float
    static constexpr std::size_t lanes = 8;
    static constexpr bool fused = false;

    ZEVRA_ALWAYS_INLINE static D constant(double v) { return _mm512_set1_pd(v); }
    ZEVRA_ALWAYS_INLINE static D constantBits(uint64_t b) { return _mm512_castsi512_pd(_mm512_set1_epi64(int64_t(b))); }
    ZEVRA_ALWAYS_INLINE static I integer(uint64_t b) { return _mm512_set1_epi64(int64_t(b)); }

    ZEVRA_ALWAYS_INLINE static D loadAligned(const double* p) { return _mm512_load_pd(p); }
    ZEVRA_ALWAYS_INLINE static F loadUnaligned(const float* p) { return _mm512_loadu_ps(p); }
    ZEVRA_ALWAYS_INLINE static void storeUnaligned(float* p, F v) { _mm512_storeu_ps(p, v); }
    ZEVRA_ALWAYS_INLINE static D loadUnaligned(const double* p) { return _mm512_loadu_pd(p); }
    ZEVRA_ALWAYS_INLINE static void storeAligned(double* p, D v) { _mm512_store_pd(p, v); }
    ZEVRA_ALWAYS_INLINE static void storeUnaligned(double* p, D v) { _mm512_storeu_pd(p, v); }
    // A masked load of the first lane: the others are +0.0, and no byte beyond the element is read.
    ZEVRA_ALWAYS_INLINE static D loadOne(const double* p) { return _mm512_maskz_loadu_pd(1, p); }
    ZEVRA_ALWAYS_INLINE static void storeOne(double* p, D v) { _mm512_mask_storeu_pd(p, 1, v); }
    // The first count (1 to 8) lanes from p, the others copies of p[0]; masked, so that no byte
    // beyond the elements is read and no fault is taken there.
    ZEVRA_ALWAYS_INLINE static D loadPartial(const double* p, std::size_t count)
    {
        return _mm512_mask_loadu_pd(_mm512_set1_pd(unalignedLoad(p)), firstLanes(count), p);
    }
    ZEVRA_ALWAYS_INLINE static void storePartial(double* p, std::size_t count, D v) { _mm512_mask_storeu_pd(p, firstLanes(count), v); }
    ZEVRA_ALWAYS_INLINE static Mask firstLanes(std::size_t count) { return Mask((1u << count) - 1); }

    ZEVRA_ALWAYS_INLINE static D add(D a, D b) { return _mm512_add_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D sub(D a, D b) { return _mm512_sub_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D mul(D a, D b) { return _mm512_mul_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D div(D a, D b) { return _mm512_div_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D mulAdd(D a, D b, D c) { return _mm512_add_pd(_mm512_mul_pd(a, b), c); }
    ZEVRA_ALWAYS_INLINE static F add(F a, F b) { return _mm512_add_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static F sub(F a, F b) { return _mm512_sub_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static F mul(F a, F b) { return _mm512_mul_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static F div(F a, F b) { return _mm512_div_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static F mulAdd(F a, F b, F c) { return _mm512_add_ps(_mm512_mul_ps(a, b), c); }
    // RCPPS itself, on the 8 doubles narrowed to floats in a 256-bit register: AVX-512's own
    // estimates (VRCP14PS) are other numbers.
    ZEVRA_ALWAYS_INLINE static D reciprocalEstimate(D a) { return _mm512_cvtps_pd(_mm256_rcp_ps(_mm512_cvtpd_ps(a))); }

    ZEVRA_ALWAYS_INLINE static D bitAnd(D a, D b) { return _mm512_and_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D bitOr(D a, D b) { return _mm512_or_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D bitXor(D a, D b) { return _mm512_xor_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D andNot(D a, D b) { return _mm512_andnot_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static I bitAnd(I a, I b) { return _mm512_and_si512(a, b); }
    ZEVRA_ALWAYS_INLINE static I bitOr(I a, I b) { return _mm512_or_si512(a, b); }
    ZEVRA_ALWAYS_INLINE static I bitXor(I a, I b) { return _mm512_xor_si512(a, b); }
    ZEVRA_ALWAYS_INLINE static I andNot(I a, I b) { return _mm512_andnot_si512(a, b); }

    // Ordered predicates, quiet on quiet NaNs; notLess is its unordered complement.
    ZEVRA_ALWAYS_INLINE static Mask less(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LT_OQ); }
    ZEVRA_ALWAYS_INLINE static Mask lessEqual(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
    ZEVRA_ALWAYS_INLINE static Mask greater(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GT_OQ); }
    ZEVRA_ALWAYS_INLINE static Mask greaterEqual(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_GE_OQ); }
    ZEVRA_ALWAYS_INLINE static Mask equal(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_EQ_OQ); }
    ZEVRA_ALWAYS_INLINE static Mask notLess(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_NLT_UQ); }
    ZEVRA_ALWAYS_INLINE static Mask isNaN(D a) { return _mm512_cmp_pd_mask(a, a, _CMP_UNORD_Q); }
    ZEVRA_ALWAYS_INLINE static Mask both(Mask a, Mask b) { return Mask(a & b); }
    ZEVRA_ALWAYS_INLINE static Mask either(Mask a, Mask b) { return Mask(a | b); }
    ZEVRA_ALWAYS_INLINE static bool allOf(Mask m) { return m == 0xFF; }
    ZEVRA_ALWAYS_INLINE static bool anyOf(Mask m) { return m != 0; }
    ZEVRA_ALWAYS_INLINE static unsigned maskBits(Mask m) { return m; }
    ZEVRA_ALWAYS_INLINE static D max(D a, D b) { return _mm512_max_pd(a, b); }

    // Within each 128-bit lane, as SHUFPS does.
    ZEVRA_ALWAYS_INLINE static F upperHalves(D a, D b)
    {
        return _mm512_shuffle_ps(_mm512_castpd_ps(a), _mm512_castpd_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
    }
    ZEVRA_ALWAYS_INLINE static F floatBits(uint32_t b) { return _mm512_castsi512_ps(_mm512_set1_epi32(int32_t(b))); }
    ZEVRA_ALWAYS_INLINE static F bitAnd(F a, F b) { return _mm512_and_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static F max(F a, F b) { return _mm512_max_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static FloatMask greaterEqual(F a, F b) { return _mm512_cmp_ps_mask(a, b, _CMP_GE_OQ); }
    ZEVRA_ALWAYS_INLINE static bool anyOf(FloatMask m) { return m != 0; }

    ZEVRA_ALWAYS_INLINE static D select(Mask m, D a, D b) { return _mm512_mask_blend_pd(m, b, a); }
    ZEVRA_ALWAYS_INLINE static I select(Mask m, I a, I b) { return _mm512_mask_blend_epi64(m, b, a); }
    ZEVRA_ALWAYS_INLINE static D selectNegative(D s, D a, D b) { return select(_mm512_movepi64_mask(bits(s)), a, b); }
    ZEVRA_ALWAYS_INLINE static D keepWhere(Mask m, D v) { return _mm512_maskz_mov_pd(m, v); }
    ZEVRA_ALWAYS_INLINE static I keepWhere(Mask m, I v) { return _mm512_maskz_mov_epi64(m, v); }
    ZEVRA_ALWAYS_INLINE static D clearWhere(Mask m, D v) { return _mm512_maskz_mov_pd(Mask(~m), v); }

    ZEVRA_ALWAYS_INLINE static I bits(D v) { return _mm512_castpd_si512(v); }
    ZEVRA_ALWAYS_INLINE static D fromBits(I v) { return _mm512_castsi512_pd(v); }
    template <int n>
    ZEVRA_ALWAYS_INLINE static I shiftLeft(I v)
    {
        return _mm512_slli_epi64(v, n);
    }
    template <int n>
    ZEVRA_ALWAYS_INLINE static I shiftRight(I v)
    {
        return _mm512_srli_epi64(v, n);
    }
    ZEVRA_ALWAYS_INLINE static I shiftLeftBy(I v, I counts) { return _mm512_sllv_epi64(v, counts); }
    ZEVRA_ALWAYS_INLINE static I shiftRightBy(I v, I counts) { return _mm512_srlv_epi64(v, counts); }
    ZEVRA_ALWAYS_INLINE static I mulLow32(I a, I b) { return _mm512_mul_epu32(a, b); }
    // From a table of 20 words in three registers, permuted: a gather loads each lane on its own,
    // eight loads for one register.
    template <std::size_t n>
    ZEVRA_ALWAYS_INLINE static I gather(const uint64_t (&table)[n], I indices)
    {
        static_assert(n > 16 && n <= 24, "a table of 17 to 24 words");
        const I first = _mm512_loadu_si512(table), second = _mm512_loadu_si512(table + 8);
        const I last = _mm512_loadu_si512(table + (n - 8)); // words n - 8 to n - 1
        const I low = _mm512_permutex2var_epi64(first, indices, second); // words 0 to 15, by the low 4 bits
        const I high = _mm512_permutexvar_epi64(_mm512_sub_epi64(indices, _mm512_set1_epi64(int64_t(n - 8))), last);
        return _mm512_mask_blend_epi64(_mm512_cmpge_epu64_mask(indices, _mm512_set1_epi64(16)), low, high);
    }
    ZEVRA_ALWAYS_INLINE static I add64(I a, I b) { return _mm512_add_epi64(a, b); }
    ZEVRA_ALWAYS_INLINE static I sub64(I a, I b) { return _mm512_sub_epi64(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask isZero64(I v) { return _mm512_testn_epi64_mask(v, v); }
    ZEVRA_ALWAYS_INLINE static I add32(I a, I b) { return _mm512_add_epi32(a, b); }
    ZEVRA_ALWAYS_INLINE static I sub32(I a, I b) { return _mm512_sub_epi32(a, b); }
    ZEVRA_ALWAYS_INLINE static I min32(I a, I b) { return _mm512_min_epi32(a, b); }
    ZEVRA_ALWAYS_INLINE static I max32(I a, I b) { return _mm512_max_epi32(a, b); }

    ZEVRA_ALWAYS_INLINE static D upperToLower32(D v)
    {
        return _mm512_castps_pd(_mm512_permute_ps(_mm512_castpd_ps(v), _MM_SHUFFLE(3, 3, 1, 1)));
    }
    ZEVRA_ALWAYS_INLINE static D blendUpper32(D a, D b)
    {
        return _mm512_castps_pd(_mm512_mask_blend_ps(0xAAAA, _mm512_castpd_ps(a), _mm512_castpd_ps(b)));
    }

    // "v": any of the 32 vector registers, which "x" would limit to the first 16.
    ZEVRA_ALWAYS_INLINE static void barrier(D& v) { asm volatile("" : "+v"(v)); }
    ZEVRA_ALWAYS_INLINE static void barrier(F& v) { asm volatile("" : "+v"(v)); }
    ZEVRA_ALWAYS_INLINE static void barrier(I& v) { asm volatile("" : "+v"(v)); }
};

} // namespace zevra::simd::inline ZEVRA_TARGET
