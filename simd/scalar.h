// SPDX-License-Identifier: BSD-3-Clause
// One element per vector: the lanes type of the reference implementations, and the definition of
// what every lanes type does lane by lane.
//
// A lanes type is a struct of static, always-inlined operations under the same names in every
// type (scalar.h, sse2.h, avx.h, avx2.h, avx_fma.h), so that an algorithm is written once as a
// template over it and instantiated for each instruction set. Its members:
//
//   D, F, I, Mask      double lanes, float lanes, 64-bit integer lanes (also read as two 32-bit
//                      lanes each, low half first), and the result of a comparison
//   lanes, fused       doubles per D; whether mulAdd rounds once
//   constant(v), constantBits(b), integer(b)     every lane the value v, the bit pattern b
//   loadAligned, loadUnaligned, storeAligned, storeUnaligned    whole vectors
//   loadOne, storeOne  the first lane only, at any address; loadOne clears the other lanes
//   add, sub, mul, div one IEEE operation per lane, rounded once
//   mulAdd(a, b, c)    a * b + c: the product rounded, then the sum, or, in a fused type, rounded
//                      once. The algorithms write mulAdd exactly where a fused kernel fuses.
//   reciprocalEstimate(a)    the processor's single-precision reciprocal estimate (RCPPS, relative
//                      error at most 1.5 * 2^-12) of a rounded to single precision, widened back.
//                      It is not an IEEE operation: processors of different makers give
//                      different estimates, each within that bound, the same one every time.
//   bitAnd, bitOr, bitXor, andNot(a, b) = ~a & b     on the bits of D or of I
//   less, lessEqual, greater, greaterEqual, equal    ordered comparisons: false where a NaN is
//   notLess(a, b)      !(a < b), so true where a NaN is
//   isNaN(a)
//   both(m1, m2), either(m1, m2)       both masks hold; either does
//   allOf(m), anyOf(m)                 the mask holds in every lane; in some
//   max(a, b)          a > b ? a : b (MAXPD: b where either is a NaN)
//
// and, in the SIMD types only, for looking at many doubles' upper halves at once:
//
//   upperHalves(a, b)  F: the upper 32 bits of a's lanes and of b's, in the float lanes (SHUFPS),
//                      so that each lane holds a double's sign, exponent and leading fraction bits
//   floatBits(b)       F with every lane the bit pattern b
//   bitAnd, max, greaterEqual on F; anyOf(m) of such a comparison    as on D
//   select(m, a, b)    a where m holds, else b (D or I)
//   selectNegative(s, a, b)    a where the sign bit of s is set, else b
//   keepWhere(m, v), clearWhere(m, v)    v where m holds (else 0), 0 where m holds (else v)
//   bits(d), fromBits(i)     the same bits seen as I or as D
//   shiftLeft<n>, shiftRight<n>, add64, sub64, isZero64     on 64-bit lanes (logical shifts)
//   add32, sub32, min32, max32    on 32-bit lanes, min and max signed; sums wrap
//   upperToLower32(d)  each 64-bit lane with its upper 32 bits copied into its lower 32 bits
//   blendUpper32(a, b) each 64-bit lane with the lower 32 bits of a and the upper 32 bits of b
//   barrier(v)         emits nothing, but keeps v (D, F or I) in a register
//                      here: the compiler regroups independent chains written side by side into
//                      one chain after another, and a barrier between the steps keeps them
//                      interleaved; a constant behind a barrier is loaded once, not folded into
//                      every operation that uses it as a memory operand
//
// and, in the AVX2 and AVX-512 types only, for the exact reduction of sin and tan in lanes
// (math/large_reduction_lanes.h):
//
//   shiftLeftBy(v, n), shiftRightBy(v, n)   each 64-bit lane shifted by the count in n's lane
//                      (logical; a count of 64 or more gives 0)
//   mulLow32(a, b)     the low 32 bits of each 64-bit lane of a times those of b, 64 bits
//   gather(table, i)   table[i] of the index in each 64-bit lane
//   maskBits(m)        bit i set where the mask holds in lane i
//
// For the reductions, every type has accumulators of float or double lanes:
//
//   Register<T>, lanesOf<T>    the register of elements of type T (float or double), its lanes
//   zero<T>()          every lane +0.0
//   addToFirstLane(v, t)       lane 0 plus the scalar t, rounded; the other lanes as they were
//   firstLane(v)       lane 0 as a scalar
//
// and the SIMD types add horizontal sums and half-register access (with Half, the lanes type of
// the halves), and typed loads and per-element-type integer arithmetic for the Core kernels
// (sse2.h).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include <xmmintrin.h>

#include "base/exact_arithmetic.h"
#include "base/inline.h"
#include "base/memory.h"

namespace zevra::simd::inline ZEVRA_TARGET {

template <bool Fused>
struct ScalarLanes {
    using D = double;
    using F = float;
    using I = uint64_t;
    using Mask = bool;
    static constexpr std::size_t lanes = 1;
    static constexpr bool fused = Fused;

    ZEVRA_ALWAYS_INLINE static D constant(double v) { return v; }
    ZEVRA_ALWAYS_INLINE static D constantBits(uint64_t b) { return bitCast<double>(b); }
    ZEVRA_ALWAYS_INLINE static I integer(uint64_t b) { return b; }

    // A scalar is aligned when it is aligned to its type; the others may sit anywhere.
    ZEVRA_ALWAYS_INLINE static D loadAligned(const double* p) { return *p; }
    ZEVRA_ALWAYS_INLINE static F loadAligned(const float* p) { return *p; }
    ZEVRA_ALWAYS_INLINE static D loadUnaligned(const double* p) { return unalignedLoad(p); }
    ZEVRA_ALWAYS_INLINE static F loadUnaligned(const float* p) { return unalignedLoad(p); }
    ZEVRA_ALWAYS_INLINE static D loadOne(const double* p) { return unalignedLoad(p); }
    ZEVRA_ALWAYS_INLINE static void storeAligned(double* p, D v) { *p = v; }
    ZEVRA_ALWAYS_INLINE static void storeAligned(float* p, F v) { *p = v; }
    ZEVRA_ALWAYS_INLINE static void storeUnaligned(double* p, D v) { unalignedStore(p, v); }
    ZEVRA_ALWAYS_INLINE static void storeUnaligned(float* p, F v) { unalignedStore(p, v); }
    ZEVRA_ALWAYS_INLINE static void storeOne(double* p, D v) { unalignedStore(p, v); }

    ZEVRA_ALWAYS_INLINE static D add(D a, D b) { return a + b; }
    ZEVRA_ALWAYS_INLINE static F add(F a, F b) { return a + b; }
    ZEVRA_ALWAYS_INLINE static D sub(D a, D b) { return a - b; }
    ZEVRA_ALWAYS_INLINE static F sub(F a, F b) { return a - b; }
    ZEVRA_ALWAYS_INLINE static D mul(D a, D b) { return a * b; }
    ZEVRA_ALWAYS_INLINE static F mul(F a, F b) { return a * b; }
    ZEVRA_ALWAYS_INLINE static D div(D a, D b) { return a / b; }
    ZEVRA_ALWAYS_INLINE static F div(F a, F b) { return a / b; }

    // The fused form is fma(), which libzevra.so cannot link against where the processor has no
    // fused instruction (it needs only libc): ScalarFused is the one-lane model of the fused
    // kernels in tests, not a library type. The builtin, since std::fma for float is an ordinary
    // inline function.
    ZEVRA_ALWAYS_INLINE static D mulAdd(D a, D b, D c)
    {
        if constexpr (Fused)
            return __builtin_fma(a, b, c);
        else
            return a * b + c; // two roundings: the library is compiled with -ffp-contract=off
    }
    ZEVRA_ALWAYS_INLINE static F mulAdd(F a, F b, F c)
    {
        if constexpr (Fused)
            return __builtin_fmaf(a, b, c);
        else
            return a * b + c;
    }

    // RCPSS, which gives what RCPPS gives in its first lane.
    ZEVRA_ALWAYS_INLINE static D reciprocalEstimate(D a) { return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(float(a)))); }

    ZEVRA_ALWAYS_INLINE static I bits(D v) { return bitCast<uint64_t>(v); }
    ZEVRA_ALWAYS_INLINE static D fromBits(I v) { return bitCast<double>(v); }

    ZEVRA_ALWAYS_INLINE static I bitAnd(I a, I b) { return a & b; }
    ZEVRA_ALWAYS_INLINE static I bitOr(I a, I b) { return a | b; }
    ZEVRA_ALWAYS_INLINE static I bitXor(I a, I b) { return a ^ b; }
    ZEVRA_ALWAYS_INLINE static I andNot(I a, I b) { return ~a & b; }
    ZEVRA_ALWAYS_INLINE static D bitAnd(D a, D b) { return fromBits(bits(a) & bits(b)); }
    ZEVRA_ALWAYS_INLINE static D bitOr(D a, D b) { return fromBits(bits(a) | bits(b)); }
    ZEVRA_ALWAYS_INLINE static D bitXor(D a, D b) { return fromBits(bits(a) ^ bits(b)); }
    ZEVRA_ALWAYS_INLINE static D andNot(D a, D b) { return fromBits(~bits(a) & bits(b)); }

    // Quiet comparisons (UCOMISD), as the AVX types' predicates are: a < b would be COMISD, which
    // raises the invalid-operation flag for a quiet NaN, at the same cost.
    ZEVRA_ALWAYS_INLINE static Mask less(D a, D b) { return __builtin_isless(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask lessEqual(D a, D b) { return __builtin_islessequal(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask greater(D a, D b) { return __builtin_isgreater(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask greaterEqual(D a, D b) { return __builtin_isgreaterequal(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask equal(D a, D b) { return a == b; }
    ZEVRA_ALWAYS_INLINE static Mask notLess(D a, D b) { return !__builtin_isless(a, b); }
    ZEVRA_ALWAYS_INLINE static Mask isNaN(D a) { return a != a; }
    ZEVRA_ALWAYS_INLINE static bool allOf(Mask m) { return m; }
    ZEVRA_ALWAYS_INLINE static bool anyOf(Mask m) { return m; }
    ZEVRA_ALWAYS_INLINE static D max(D a, D b) { return a > b ? a : b; }
    ZEVRA_ALWAYS_INLINE static F max(F a, F b) { return a > b ? a : b; }
    ZEVRA_ALWAYS_INLINE static Mask both(Mask a, Mask b) { return a && b; }
    ZEVRA_ALWAYS_INLINE static Mask either(Mask a, Mask b) { return a | b; }

    // Selections are bit operations, as in the SIMD types: written as conditions, the compiler
    // turns them into branches and computes the value not taken only when it is needed, and a
    // branch on the data mispredicts half the time.
    ZEVRA_ALWAYS_INLINE static I select(Mask m, I a, I b) { return b ^ ((a ^ b) & -uint64_t(m)); }
    ZEVRA_ALWAYS_INLINE static D select(Mask m, D a, D b) { return fromBits(select(m, bits(a), bits(b))); }
    ZEVRA_ALWAYS_INLINE static D selectNegative(D s, D a, D b) { return select(bits(s) >> 63 != 0, a, b); }
    ZEVRA_ALWAYS_INLINE static D keepWhere(Mask m, D v) { return fromBits(bits(v) & -uint64_t(m)); }
    ZEVRA_ALWAYS_INLINE static I keepWhere(Mask m, I v) { return v & -uint64_t(m); }
    ZEVRA_ALWAYS_INLINE static D clearWhere(Mask m, D v) { return fromBits(bits(v) & (uint64_t(m) - 1)); }

    template <int n>
    ZEVRA_ALWAYS_INLINE static I shiftLeft(I v)
    {
        return v << n;
    }
    template <int n>
    ZEVRA_ALWAYS_INLINE static I shiftRight(I v)
    {
        return v >> n;
    }
    ZEVRA_ALWAYS_INLINE static I add64(I a, I b) { return a + b; }
    ZEVRA_ALWAYS_INLINE static I sub64(I a, I b) { return a - b; }
    ZEVRA_ALWAYS_INLINE static Mask isZero64(I v) { return v == 0; }

    ZEVRA_ALWAYS_INLINE static I add32(I a, I b) { return halves(low(a) + low(b), high(a) + high(b)); }
    ZEVRA_ALWAYS_INLINE static I sub32(I a, I b) { return halves(low(a) - low(b), high(a) - high(b)); }
    ZEVRA_ALWAYS_INLINE static I min32(I a, I b)
    {
        return halves(uint32_t(smaller(signedLow(a), signedLow(b))), uint32_t(smaller(signedHigh(a), signedHigh(b))));
    }
    ZEVRA_ALWAYS_INLINE static I max32(I a, I b)
    {
        return halves(uint32_t(larger(signedLow(a), signedLow(b))), uint32_t(larger(signedHigh(a), signedHigh(b))));
    }

    ZEVRA_ALWAYS_INLINE static D upperToLower32(D v) { return fromBits(halves(high(bits(v)), high(bits(v)))); }
    ZEVRA_ALWAYS_INLINE static D blendUpper32(D a, D b) { return fromBits(halves(low(bits(a)), high(bits(b)))); }

    ZEVRA_ALWAYS_INLINE static void barrier(D& v) { asm volatile("" : "+x"(v)); }
    ZEVRA_ALWAYS_INLINE static void barrier(F& v) { asm volatile("" : "+x"(v)); }
    ZEVRA_ALWAYS_INLINE static void barrier(I& v) { asm volatile("" : "+r"(v)); }

    // -- Reductions: accumulators of one float or double -------------------------------------

    template <class T>
    using Register = T;
    template <class T>
    static constexpr std::size_t lanesOf = 1;
    template <class T>
    ZEVRA_ALWAYS_INLINE static T zero()
    {
        return T(0);
    }
    ZEVRA_ALWAYS_INLINE static D addToFirstLane(D a, D t) { return a + t; }
    ZEVRA_ALWAYS_INLINE static F addToFirstLane(F a, F t) { return a + t; }
    ZEVRA_ALWAYS_INLINE static D firstLane(D a) { return a; }
    ZEVRA_ALWAYS_INLINE static F firstLane(F a) { return a; }

private:
    ZEVRA_ALWAYS_INLINE static uint32_t low(I v) { return uint32_t(v); }
    ZEVRA_ALWAYS_INLINE static uint32_t high(I v) { return uint32_t(v >> 32); }
    ZEVRA_ALWAYS_INLINE static const int32_t& smaller(const int32_t& a, const int32_t& b) { return b < a ? b : a; }
    ZEVRA_ALWAYS_INLINE static const int32_t& larger(const int32_t& a, const int32_t& b) { return a < b ? b : a; }
    ZEVRA_ALWAYS_INLINE static int32_t signedLow(I v) { return int32_t(low(v)); }
    ZEVRA_ALWAYS_INLINE static int32_t signedHigh(I v) { return int32_t(high(v)); }
    ZEVRA_ALWAYS_INLINE static I halves(uint32_t lowHalf, uint32_t highHalf) { return lowHalf | uint64_t(highHalf) << 32; }
};

using Scalar = ScalarLanes<false>;
using ScalarFused = ScalarLanes<true>;

} // namespace zevra::simd::inline ZEVRA_TARGET
