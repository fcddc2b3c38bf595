// SPDX-License-Identifier: BSD-3-Clause
// The element-wise Core functions in AVX-512 lanes, for the processors with AVX-512 that no tuned
// row serves (Skylake's servers and later, Zen 4 and later): the portable loops of
// core/elementwise.h, compiled for 512-bit vectors (core/CMakeLists.txt). -mavx512f brings FMA
// along; -ffp-contract=off keeps the compiler from fusing anything, so that the loops give the
// portable bits.
//
// The compiler vectorises these loops well, widening and narrowing in single operations with
// AVX-512 BW, except the products of bytes: it unpacks both factors to words, multiplies them
// and gathers the low bytes back with VPERMT2W and VPSHUFB, eleven operations per 64 bytes, most
// of them on the shuffle units. The vector phase below multiplies the even and odd bytes of each
// word in place instead (core::bytesProduct, as the AVX2 row does), in six; the plain loop does
// the remaining elements.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "core/elementwise.h"

namespace zevra::avx512 {
namespace {

// 32 words of a 64-byte register, for core::bytesProduct.
using Words = uint16_t __attribute__((vector_size(64)));

// The whole vectors of the products of bytes; none of the other loops. Streamed outputs of
// floating-point elements go from the registers to memory a whole 64-byte line at a time.
struct VectorPhase {
    static constexpr std::size_t streamBytes = 64;
    ZEVRA_ALWAYS_INLINE static __m512 load(const float* p) { return _mm512_loadu_ps(p); }
    ZEVRA_ALWAYS_INLINE static __m512d load(const double* p) { return _mm512_loadu_pd(p); }
    ZEVRA_ALWAYS_INLINE static void stream(float* p, __m512 v) { _mm512_stream_ps(p, v); }
    ZEVRA_ALWAYS_INLINE static void stream(double* p, __m512d v) { _mm512_stream_pd(p, v); }

    template <class Operation, class In, class Out>
    ZEVRA_ALWAYS_INLINE static zevSize binary(const In* x, const In* y, Out* result, zevSize length)
    {
        zevSize i = 0;
        if constexpr (std::is_same_v<Operation, core::Multiply> && sizeof(In) == 1 && sizeof(Out) == 1) {
            for (; length - i >= 64; i += 64)
                _mm512_storeu_si512(result + i,
                                    (__m512i)core::bytesProduct((Words)_mm512_loadu_si512(x + i), (Words)_mm512_loadu_si512(y + i)));
        }
        return i;
    }
};

} // namespace

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(VectorPhase, true)

} // namespace zevra::avx512
