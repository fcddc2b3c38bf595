// SPDX-License-Identifier: BSD-3-Clause
// 256-bit lanes of AVX2: the doubles of Avx, with native 256-bit integer lanes. scalar.h says what
// each operation does lane by lane. Only files built with -mavx2 include this header; everything
// in it lives in the namespace of the file's instruction sets (see sse2.h).
#pragma once

#if !defined(__AVX2__)
#error "simd/avx2.h is for files built with -mavx2"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "base/exact_arithmetic.h"
#include "base/inline.h"
#include "base/memory.h"
#include "simd/avx.h"

namespace zevra::simd::inline ZEVRA_TARGET {

struct Avx2 : AvxDoubles {
    using I = __m256i;

    ZEVRA_ALWAYS_INLINE static I integer(uint64_t b) { return _mm256_set1_epi64x(int64_t(b)); }
    ZEVRA_ALWAYS_INLINE static I bits(D v) { return _mm256_castpd_si256(v); }
    ZEVRA_ALWAYS_INLINE static D fromBits(I v) { return _mm256_castsi256_pd(v); }

    // The first count (1 to 4) lanes from p, the others copies of p[0]: VMASKMOVPD reads and
    // writes only the lanes of its mask, and takes no fault beyond them.
    ZEVRA_ALWAYS_INLINE static D loadPartial(const double* p, std::size_t count)
    {
        const I mask = firstLanes(count);
        return _mm256_blendv_pd(_mm256_set1_pd(unalignedLoad(p)), _mm256_maskload_pd(p, mask), fromBits(mask));
    }
    ZEVRA_ALWAYS_INLINE static void storePartial(double* p, std::size_t count, D v) { _mm256_maskstore_pd(p, firstLanes(count), v); }
    ZEVRA_ALWAYS_INLINE static I firstLanes(std::size_t count)
    {
        return _mm256_cmpgt_epi64(_mm256_set1_epi64x(int64_t(count)), _mm256_setr_epi64x(0, 1, 2, 3));
    }

    using AvxDoubles::bitAnd;
    using AvxDoubles::bitOr;
    using AvxDoubles::bitXor;
    using AvxDoubles::andNot;
    using AvxDoubles::select;
    using AvxDoubles::keepWhere;
    ZEVRA_ALWAYS_INLINE static I bitAnd(I a, I b) { return _mm256_and_si256(a, b); }
    ZEVRA_ALWAYS_INLINE static I bitOr(I a, I b) { return _mm256_or_si256(a, b); }
    ZEVRA_ALWAYS_INLINE static I bitXor(I a, I b) { return _mm256_xor_si256(a, b); }
    // The complement applies to a, the first operand: a = 0b1100 and b = 0b1010 give 0b0010.
    ZEVRA_ALWAYS_INLINE static I andNot(I a, I b) { return _mm256_andnot_si256(a, b); }
    // The blend reads only the sign bit of each 64-bit mask lane and takes its third operand's
    // choice from the second argument, hence b before a.
    ZEVRA_ALWAYS_INLINE static I select(Mask m, I a, I b) { return bits(_mm256_blendv_pd(fromBits(b), fromBits(a), m)); }
    // Unlike select, this ands every bit, so each mask lane must be all ones or all zeros.
    ZEVRA_ALWAYS_INLINE static I keepWhere(Mask m, I v) { return _mm256_and_si256(bits(m), v); }

    template <int n>
    ZEVRA_ALWAYS_INLINE static I shiftLeft(I v)
    {
        return _mm256_slli_epi64(v, n);
    }
    template <int n>
    ZEVRA_ALWAYS_INLINE static I shiftRight(I v)
    {
        return _mm256_srli_epi64(v, n);
    }
    ZEVRA_ALWAYS_INLINE static unsigned maskBits(Mask m) { return unsigned(_mm256_movemask_pd(m)); }
    ZEVRA_ALWAYS_INLINE static I shiftLeftBy(I v, I counts) { return _mm256_sllv_epi64(v, counts); }
    ZEVRA_ALWAYS_INLINE static I shiftRightBy(I v, I counts) { return _mm256_srlv_epi64(v, counts); }
    ZEVRA_ALWAYS_INLINE static I mulLow32(I a, I b) { return _mm256_mul_epu32(a, b); }
    ZEVRA_ALWAYS_INLINE static I gather(const uint64_t* table, I indices)
    {
        return _mm256_i64gather_epi64(reinterpret_cast<const long long*>(table), indices, 8);
    }
    ZEVRA_ALWAYS_INLINE static I add64(I a, I b) { return _mm256_add_epi64(a, b); }
    ZEVRA_ALWAYS_INLINE static I sub64(I a, I b) { return _mm256_sub_epi64(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask isZero64(I v) { return fromBits(_mm256_cmpeq_epi64(v, _mm256_setzero_si256())); }
    ZEVRA_ALWAYS_INLINE static I add32(I a, I b) { return _mm256_add_epi32(a, b); }
    ZEVRA_ALWAYS_INLINE static I sub32(I a, I b) { return _mm256_sub_epi32(a, b); }
    ZEVRA_ALWAYS_INLINE static I min32(I a, I b) { return _mm256_min_epi32(a, b); }
    ZEVRA_ALWAYS_INLINE static I max32(I a, I b) { return _mm256_max_epi32(a, b); }

    using AvxDoubles::barrier;
    // The empty asm claims to rewrite v, so the compiler cannot fold or regroup arithmetic through
    // it.
    ZEVRA_ALWAYS_INLINE static void barrier(I& v) { asm volatile("" : "+x"(v)); }
};

} // namespace zevra::simd::inline ZEVRA_TARGET
