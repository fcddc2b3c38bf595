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
// word in place instead, as the AVX2 row does (core/avx2/elementwise.cpp), in six; the plain loop
// does the remaining elements.
#include <immintrin.h>

#include <cstdint>
#include <type_traits>

#include "core/elementwise.h"

namespace zevra::avx512 {
namespace {

// The low byte of each product of bytes: VPMULLW of the words gives the even bytes' products in
// their low bytes (the low 8 bits of a product depend only on the low 8 bits of its factors), and
// of the odd bytes shifted down times the odd bytes of y in place (their low bytes cleared) the
// odd bytes' products in the high bytes.
ZEVRA_ALWAYS_INLINE __m512i bytesProduct(__m512i x, __m512i y)
{
    const __m512i highBytes = _mm512_set1_epi16(int16_t(0xFF00));
    const __m512i even = _mm512_andnot_si512(highBytes, _mm512_mullo_epi16(x, y));
    const __m512i odd = _mm512_mullo_epi16(_mm512_srli_epi16(x, 8), _mm512_and_si512(y, highBytes));
    return _mm512_or_si512(even, odd);
}

// The whole vectors of the products of bytes; none of the other loops.
struct VectorPhase {
    template <class Operation, class In, class Out>
    ZEVRA_ALWAYS_INLINE static zevSize binary(const In* x, const In* y, Out* result, zevSize length)
    {
        zevSize i = 0;
        if constexpr (std::is_same_v<Operation, core::Multiply> && sizeof(In) == 1 && sizeof(Out) == 1) {
            for (; length - i >= 64; i += 64)
                _mm512_storeu_si512(result + i, bytesProduct(_mm512_loadu_si512(x + i), _mm512_loadu_si512(y + i)));
        }
        return i;
    }
};

} // namespace

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(VectorPhase, true)

} // namespace zevra::avx512
