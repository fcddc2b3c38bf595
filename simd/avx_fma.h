// SPDX-License-Identifier: BSD-3-Clause
// The lanes of the Bulldozer kernels: AVX with a fused multiply-add (FMA4), in 256-bit registers
// (AvxFma: the Math kernels) and in 128-bit registers (AvxFma128: the reductions, which use the
// AVX encoding of the 128-bit operations). Everything but mulAdd is that of Avx and Sse4_1.
//
// No processor made today executes FMA4, so every Bulldozer source is also built a second time,
// into a test-only library, with ZEVRA_FMA3_TWIN defined and -mfma instead of -mfma4 (see
// zevra_bulldozer_kernels in cmake/kernel_groups.cmake). Its mulAdd is then FMA3's: both compute
// a * b + c with a single rounding, so the twin gives the kernel's bits on the machines at hand.
#pragma once

#if !defined(__AVX__)
#error "simd/avx_fma.h is for files built with -mavx"
#endif
#if defined(ZEVRA_FMA3_TWIN)
#if !defined(__FMA__)
#error "the FMA3 twin of a Bulldozer source is built with -mfma"
#endif
#elif !defined(__FMA4__)
#error "simd/avx_fma.h is for files built with -mfma4"
#endif

#include <immintrin.h>
#if !defined(ZEVRA_FMA3_TWIN)
#include <x86intrin.h>
#endif

#include "base/exact_arithmetic.h"
#include "base/inline.h"
#include "simd/avx.h"
#include "simd/sse2.h"

// The namespace a Bulldozer source defines its kernels in: zevra::bulldozer, and in the twin
// zevra::bulldozer_fma3, so that both builds of one source can be linked into one program.
#if defined(ZEVRA_FMA3_TWIN)
#define ZEVRA_BULLDOZER_NAMESPACE bulldozer_fma3
#else
#define ZEVRA_BULLDOZER_NAMESPACE bulldozer
#endif

namespace zevra::simd::inline ZEVRA_TARGET {

// The fused step, one rounding: VFMADDPD/VFMADDPS of FMA4, or in the twin VFMADD213PD/PS of FMA3.
struct AvxFma : Avx {
    static constexpr bool fused = true;
#if defined(ZEVRA_FMA3_TWIN)
    ZEVRA_ALWAYS_INLINE static D mulAdd(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }
    ZEVRA_ALWAYS_INLINE static F mulAdd(F a, F b, F c) { return _mm256_fmadd_ps(a, b, c); }
#else
    ZEVRA_ALWAYS_INLINE static D mulAdd(D a, D b, D c) { return _mm256_macc_pd(a, b, c); }
    ZEVRA_ALWAYS_INLINE static F mulAdd(F a, F b, F c) { return _mm256_macc_ps(a, b, c); }
#endif
};

struct AvxFma128 : Sse4_1 {
    static constexpr bool fused = true;
#if defined(ZEVRA_FMA3_TWIN)
    ZEVRA_ALWAYS_INLINE static D mulAdd(D a, D b, D c) { return _mm_fmadd_pd(a, b, c); }
    ZEVRA_ALWAYS_INLINE static F mulAdd(F a, F b, F c) { return _mm_fmadd_ps(a, b, c); }
#else
    ZEVRA_ALWAYS_INLINE static D mulAdd(D a, D b, D c) { return _mm_macc_pd(a, b, c); }
    ZEVRA_ALWAYS_INLINE static F mulAdd(F a, F b, F c) { return _mm_macc_ps(a, b, c); }
#endif
};

} // namespace zevra::simd::inline ZEVRA_TARGET
