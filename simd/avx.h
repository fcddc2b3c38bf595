// SPDX-License-Identifier: BSD-3-Clause
// 256-bit lanes of AVX: four doubles (or eight floats) per register. AVX has no 256-bit integer
// operations, so Avx's integer lanes are the two 128-bit halves of a register, each worked on
// with the (VEX-encoded) SSE4.1 instructions; scalar.h says what each operation does lane by lane.
//
// Only files built with -mavx include this header; everything in it lives in the namespace of
// the file's instruction sets (see sse2.h). AvxDoubles holds what Avx and Avx2 share: everything but the integer lanes.
#pragma once

#if !defined(__AVX__)
#error "simd/avx.h is for files built with -mavx"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "base/exact_arithmetic.h"
#include "base/inline.h"
#include "base/memory.h"
#include "simd/sse2.h"

namespace zevra::simd::inline ZEVRA_TARGET {

// The register of 32 bytes of floats or doubles.
template <class T>
struct Register256Of;
template <>
struct Register256Of<float> {
    using type = __m256;
};
template <>
struct Register256Of<double> {
    using type = __m256d;
};

struct AvxDoubles {
    using D = __m256d;
    using F = __m256;
    using Mask = __m256d;
    static constexpr std::size_t lanes = 4;
    static constexpr bool fused = false;

    ZEVRA_ALWAYS_INLINE static D constant(double v) { return _mm256_set1_pd(v); }
    ZEVRA_ALWAYS_INLINE static D constantBits(uint64_t b) { return _mm256_set1_pd(bitCast<double>(b)); }

    ZEVRA_ALWAYS_INLINE static D loadAligned(const double* p) { return _mm256_load_pd(p); }
    ZEVRA_ALWAYS_INLINE static F loadAligned(const float* p) { return _mm256_load_ps(p); }
    ZEVRA_ALWAYS_INLINE static D loadUnaligned(const double* p) { return _mm256_loadu_pd(p); }
    ZEVRA_ALWAYS_INLINE static F loadUnaligned(const float* p) { return _mm256_loadu_ps(p); }
    ZEVRA_ALWAYS_INLINE static void storeAligned(double* p, D v) { _mm256_store_pd(p, v); }
    ZEVRA_ALWAYS_INLINE static void storeAligned(float* p, F v) { _mm256_store_ps(p, v); }
    ZEVRA_ALWAYS_INLINE static void storeUnaligned(double* p, D v) { _mm256_storeu_pd(p, v); }
    ZEVRA_ALWAYS_INLINE static void storeUnaligned(float* p, F v) { _mm256_storeu_ps(p, v); }
    // Two 16-byte stores: a 32-byte store that crosses a cache line costs Sandy Bridge and
    // Bulldozer far more than two 16-byte ones.
    ZEVRA_ALWAYS_INLINE static void storeHalves(double* p, D v)
    {
        _mm_storeu_pd(p, _mm256_castpd256_pd128(v));
        _mm_storeu_pd(p + 2, _mm256_extractf128_pd(v, 1));
    }
    // VMOVSD from memory clears the rest of the register, so the other lanes hold +0.0, never
    // whatever the register held before (which could be slow subnormals or raise flags).
    ZEVRA_ALWAYS_INLINE static D loadOne(const double* p) { return _mm256_set_pd(0.0, 0.0, 0.0, unalignedLoad(p)); }
    ZEVRA_ALWAYS_INLINE static void storeOne(double* p, D v) { unalignedStore(p, _mm_cvtsd_f64(_mm256_castpd256_pd128(v))); }

    ZEVRA_ALWAYS_INLINE static D add(D a, D b) { return _mm256_add_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static F add(F a, F b) { return _mm256_add_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static D sub(D a, D b) { return _mm256_sub_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static D mul(D a, D b) { return _mm256_mul_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static D div(D a, D b) { return _mm256_div_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static F div(F a, F b) { return _mm256_div_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static D mulAdd(D a, D b, D c) { return _mm256_add_pd(_mm256_mul_pd(a, b), c); }
    ZEVRA_ALWAYS_INLINE static F mulAdd(F a, F b, F c) { return _mm256_add_ps(_mm256_mul_ps(a, b), c); }
    // Four doubles narrowed into one 128-bit register of floats, estimated there, widened back.
    ZEVRA_ALWAYS_INLINE static D reciprocalEstimate(D a) { return _mm256_cvtps_pd(_mm_rcp_ps(_mm256_cvtpd_ps(a))); }

    // Sums of adjacent lanes within each 128-bit half (VHADDPS, VHADDPD), and the halves
    // themselves, for folding the upper half onto the lower.
    ZEVRA_ALWAYS_INLINE static F horizontalAdd(F a, F b) { return _mm256_hadd_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static D horizontalAdd(D a, D b) { return _mm256_hadd_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static __m128d lowerHalf(D v) { return _mm256_castpd256_pd128(v); }
    ZEVRA_ALWAYS_INLINE static __m128d upperHalf(D v) { return _mm256_extractf128_pd(v, 1); }
    ZEVRA_ALWAYS_INLINE static __m128 lowerHalf(F v) { return _mm256_castps256_ps128(v); }
    ZEVRA_ALWAYS_INLINE static __m128 upperHalf(F v) { return _mm256_extractf128_ps(v, 1); }

    ZEVRA_ALWAYS_INLINE static D bitAnd(D a, D b) { return _mm256_and_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D bitOr(D a, D b) { return _mm256_or_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D bitXor(D a, D b) { return _mm256_xor_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static D andNot(D a, D b) { return _mm256_andnot_pd(a, b); }

    // Ordered predicates, quiet on quiet NaNs; notLess is its unordered complement.
    ZEVRA_ALWAYS_INLINE static Mask less(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LT_OQ); }
    ZEVRA_ALWAYS_INLINE static Mask lessEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
    ZEVRA_ALWAYS_INLINE static Mask greater(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GT_OQ); }
    ZEVRA_ALWAYS_INLINE static Mask greaterEqual(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_GE_OQ); }
    ZEVRA_ALWAYS_INLINE static Mask equal(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_EQ_OQ); }
    ZEVRA_ALWAYS_INLINE static Mask notLess(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_NLT_UQ); }
    ZEVRA_ALWAYS_INLINE static Mask isNaN(D a) { return _mm256_cmp_pd(a, a, _CMP_UNORD_Q); }
    ZEVRA_ALWAYS_INLINE static Mask both(Mask a, Mask b) { return _mm256_and_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask either(Mask a, Mask b) { return _mm256_or_pd(a, b); }
    ZEVRA_ALWAYS_INLINE static bool allOf(Mask m) { return _mm256_movemask_pd(m) == 0b1111; }
    ZEVRA_ALWAYS_INLINE static bool anyOf(Mask m) { return _mm256_movemask_pd(m) != 0; }
    ZEVRA_ALWAYS_INLINE static D max(D a, D b) { return _mm256_max_pd(a, b); }

    // Within each 128-bit half, as SHUFPS does.
    ZEVRA_ALWAYS_INLINE static F upperHalves(D a, D b)
    {
        return _mm256_shuffle_ps(_mm256_castpd_ps(a), _mm256_castpd_ps(b), _MM_SHUFFLE(3, 1, 3, 1));
    }
    ZEVRA_ALWAYS_INLINE static F floatBits(uint32_t b) { return _mm256_castsi256_ps(_mm256_set1_epi32(int32_t(b))); }
    ZEVRA_ALWAYS_INLINE static F bitAnd(F a, F b) { return _mm256_and_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static F max(F a, F b) { return _mm256_max_ps(a, b); }
    ZEVRA_ALWAYS_INLINE static F greaterEqual(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    ZEVRA_ALWAYS_INLINE static bool anyOf(F m) { return _mm256_movemask_ps(m) != 0; }

    ZEVRA_ALWAYS_INLINE static D select(Mask m, D a, D b) { return blend(b, a, m); }
    ZEVRA_ALWAYS_INLINE static D selectNegative(D s, D a, D b) { return blend(b, a, s); }
    ZEVRA_ALWAYS_INLINE static D keepWhere(Mask m, D v) { return _mm256_and_pd(m, v); }
    ZEVRA_ALWAYS_INLINE static D clearWhere(Mask m, D v) { return _mm256_andnot_pd(m, v); }

    ZEVRA_ALWAYS_INLINE static D upperToLower32(D v)
    {
        return _mm256_castps_pd(_mm256_permute_ps(_mm256_castpd_ps(v), _MM_SHUFFLE(3, 3, 1, 1)));
    }
    ZEVRA_ALWAYS_INLINE static D blendUpper32(D a, D b)
    {
        return _mm256_castps_pd(_mm256_blend_ps(_mm256_castpd_ps(a), _mm256_castpd_ps(b), 0b10101010));
    }

    ZEVRA_ALWAYS_INLINE static void barrier(D& v) { asm volatile("" : "+x"(v)); }
    ZEVRA_ALWAYS_INLINE static void barrier(F& v) { asm volatile("" : "+x"(v)); }

    // -- Reductions: accumulators of float or double lanes, and their first lane alone ---------

    template <class T>
    using Register = typename Register256Of<T>::type;
    template <class T>
    static constexpr std::size_t lanesOf = 32 / sizeof(T);
    using Half = Sse4_1; // the lanes type of lowerHalf and upperHalf

    template <class T>
    ZEVRA_ALWAYS_INLINE static Register<T> zero()
    {
        if constexpr (std::is_same_v<T, float>)
            return _mm256_setzero_ps();
        else
            return _mm256_setzero_pd();
    }
    // The sum in the lower half, blended back into lane 0 alone.
    ZEVRA_ALWAYS_INLINE static F addToFirstLane(F a, float t)
    {
        return _mm256_blend_ps(a, _mm256_castps128_ps256(Half::addToFirstLane(lowerHalf(a), t)), 1);
    }
    ZEVRA_ALWAYS_INLINE static D addToFirstLane(D a, double t)
    {
        return _mm256_blend_pd(a, _mm256_castpd128_pd256(Half::addToFirstLane(lowerHalf(a), t)), 1);
    }
    ZEVRA_ALWAYS_INLINE static float firstLane(F a) { return Half::firstLane(lowerHalf(a)); }
    ZEVRA_ALWAYS_INLINE static double firstLane(D a) { return Half::firstLane(lowerHalf(a)); }

protected:
    // VBLENDVPD: a where the sign bit of the lane of `signs` is set, else b. Without AVX2, GCC 12
    // rewrites the intrinsic as a selection on a 64-bit integer comparison, which AVX has no
    // instruction for, and then tests each lane's sign in a general-purpose register with a
    // branch; written out, the blend is the one AVX instruction.
    ZEVRA_ALWAYS_INLINE static D blend(D b, D a, D signs)
    {
#if defined(__AVX2__) || defined(__clang__)
        return _mm256_blendv_pd(b, a, signs);
#else
        D result;
        asm("vblendvpd %3, %2, %1, %0" : "=x"(result) : "x"(b), "x"(a), "x"(signs));
        return result;
#endif
    }
};

// The integer lanes of an Avx register: its lower and upper 128-bit halves.
struct Halves {
    __m128i low, high;
};

struct Avx : AvxDoubles {
    using I = Halves;

    ZEVRA_ALWAYS_INLINE static I integer(uint64_t b)
    {
        const __m128i half = _mm_set1_epi64x(int64_t(b));
        return {half, half};
    }

    ZEVRA_ALWAYS_INLINE static I bits(D v)
    {
        return {_mm_castpd_si128(_mm256_castpd256_pd128(v)), _mm_castpd_si128(_mm256_extractf128_pd(v, 1))};
    }
    ZEVRA_ALWAYS_INLINE static D fromBits(I v)
    {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_castsi128_pd(v.low)), _mm_castsi128_pd(v.high), 1);
    }

    using AvxDoubles::bitAnd;
    using AvxDoubles::bitOr;
    using AvxDoubles::bitXor;
    using AvxDoubles::andNot;
    using AvxDoubles::select;
    using AvxDoubles::keepWhere;
    ZEVRA_ALWAYS_INLINE static I bitAnd(I a, I b) { return {Sse4_1::bitAnd(a.low, b.low), Sse4_1::bitAnd(a.high, b.high)}; }
    ZEVRA_ALWAYS_INLINE static I bitOr(I a, I b) { return {Sse4_1::bitOr(a.low, b.low), Sse4_1::bitOr(a.high, b.high)}; }
    ZEVRA_ALWAYS_INLINE static I bitXor(I a, I b) { return {Sse4_1::bitXor(a.low, b.low), Sse4_1::bitXor(a.high, b.high)}; }
    ZEVRA_ALWAYS_INLINE static I andNot(I a, I b) { return {Sse4_1::andNot(a.low, b.low), Sse4_1::andNot(a.high, b.high)}; }
    ZEVRA_ALWAYS_INLINE static I select(Mask m, I a, I b)
    {
        return {Sse4_1::select(lowerHalf(m), a.low, b.low), Sse4_1::select(upperHalf(m), a.high, b.high)};
    }
    ZEVRA_ALWAYS_INLINE static I keepWhere(Mask m, I v)
    {
        return {Sse4_1::keepWhere(lowerHalf(m), v.low), Sse4_1::keepWhere(upperHalf(m), v.high)};
    }

    template <int n>
    ZEVRA_ALWAYS_INLINE static I shiftLeft(I v)
    {
        return {Sse4_1::shiftLeft<n>(v.low), Sse4_1::shiftLeft<n>(v.high)};
    }
    template <int n>
    ZEVRA_ALWAYS_INLINE static I shiftRight(I v)
    {
        return {Sse4_1::shiftRight<n>(v.low), Sse4_1::shiftRight<n>(v.high)};
    }
    ZEVRA_ALWAYS_INLINE static I add64(I a, I b) { return {Sse4_1::add64(a.low, b.low), Sse4_1::add64(a.high, b.high)}; }
    ZEVRA_ALWAYS_INLINE static I sub64(I a, I b) { return {Sse4_1::sub64(a.low, b.low), Sse4_1::sub64(a.high, b.high)}; }
    ZEVRA_ALWAYS_INLINE static Mask isZero64(I v)
    {
        return _mm256_insertf128_pd(_mm256_castpd128_pd256(Sse4_1::isZero64(v.low)), Sse4_1::isZero64(v.high), 1);
    }
    ZEVRA_ALWAYS_INLINE static I add32(I a, I b) { return {Sse4_1::add32(a.low, b.low), Sse4_1::add32(a.high, b.high)}; }
    ZEVRA_ALWAYS_INLINE static I sub32(I a, I b) { return {Sse4_1::sub32(a.low, b.low), Sse4_1::sub32(a.high, b.high)}; }
    ZEVRA_ALWAYS_INLINE static I min32(I a, I b) { return {Sse4_1::min32(a.low, b.low), Sse4_1::min32(a.high, b.high)}; }
    ZEVRA_ALWAYS_INLINE static I max32(I a, I b) { return {Sse4_1::max32(a.low, b.low), Sse4_1::max32(a.high, b.high)}; }

    using AvxDoubles::barrier;
    ZEVRA_ALWAYS_INLINE static void barrier(I& v) { asm volatile("" : "+x"(v.low), "+x"(v.high)); }
};

} // namespace zevra::simd::inline ZEVRA_TARGET
