// The element-wise Core functions in AVX2 lanes, for the processors with AVX2 that no tuned row
// serves: the portable loops of core/elementwise.h, compiled with -mavx2 (and never with FMA:
// nothing here may be fused, see core/CMakeLists.txt), so that they give the portable bits.
//
// The compiler vectorises most of these loops well. For three kinds of binary loops its vector
// code is poor, and the vector phase below does their whole vectors itself, lane by lane with the
// portable arithmetic; the plain loop then does the remaining elements:
// - widening Add, Subtract and Multiply: the compiler loads 32 bytes of each input and takes them
//   apart (VEXTRACTI128) before it widens each half; VPMOVZX and VPMOVSX widen 16 bytes straight
//   from memory;
// - 32-by-32-to-64-bit products: it spreads the 32-bit elements over 64-bit lanes with VPERMQ and
//   VPSHUFD, where VPMOVZXDQ from memory does the same and VPMULUDQ/VPMULDQ then read only the
//   low half of each lane;
// - 8-bit products: it unpacks the bytes to words, multiplies, and packs the low bytes back with
//   VPSHUFB and a blend; the even and odd bytes of each word can be multiplied in place instead.
#include <immintrin.h>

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

// 16 bytes of In widened to lanes of twice the width: zero extension from unsigned, sign
// extension from signed elements, as the portable widening does. The 16-byte load folds into
// the extension as its memory operand.
template <class In>
ZEVRA_ALWAYS_INLINE __m256i loadWidened(const In* p)
{
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    constexpr bool sign = std::is_signed_v<In>;
    if constexpr (sizeof(In) == 1)
        return sign ? _mm256_cvtepi8_epi16(bytes) : _mm256_cvtepu8_epi16(bytes);
    else if constexpr (sizeof(In) == 2)
        return sign ? _mm256_cvtepi16_epi32(bytes) : _mm256_cvtepu16_epi32(bytes);
    else
        return sign ? _mm256_cvtepi32_epi64(bytes) : _mm256_cvtepu32_epi64(bytes);
}

// One operation on integer lanes of T, wrapping like the portable arithmetic. The products of
// 16-bit lanes keep the low half (VPMULLW), the product modulo 2^16 whatever the signedness;
// those of 64-bit lanes holding widened 32-bit elements are the exact 64-bit products of the low
// halves (VPMULUDQ, or VPMULDQ, which reads them as signed).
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
        static_assert(std::is_same_v<Operation, core::Multiply> && (sizeof(T) == 2 || sizeof(T) == 8),
                      "the widening products done here are those of 8- and 32-bit elements");
        if constexpr (sizeof(T) == 2)
            return _mm256_mullo_epi16(a, b);
        else
            return std::is_signed_v<T> ? _mm256_mul_epi32(a, b) : _mm256_mul_epu32(a, b);
    }
}

// The low byte of each product of bytes, in place: the low 8 bits of a 16-bit product depend only
// on the low bytes of its factors, so VPMULLW of the words gives the even bytes' products in the
// low bytes, and of the odd bytes shifted down times the odd bytes of y in place (their low bytes
// cleared), the odd bytes' products in the high bytes.
ZEVRA_ALWAYS_INLINE __m256i bytesProduct(__m256i x, __m256i y)
{
    const __m256i highBytes = _mm256_set1_epi16(int16_t(0xFF00));
    const __m256i even = _mm256_andnot_si256(highBytes, _mm256_mullo_epi16(x, y));
    const __m256i odd = _mm256_mullo_epi16(_mm256_srli_epi16(x, 8), _mm256_and_si256(y, highBytes));
    return _mm256_or_si256(even, odd);
}

// The whole vectors of the binary loops named above; none of the others.
struct VectorPhase {
    template <class Operation, class In, class Out>
    ZEVRA_ALWAYS_INLINE static zevSize binary(const In* x, const In* y, Out* result, zevSize length)
    {
        zevSize i = 0;
        if constexpr (sizeof(Out) == 2 * sizeof(In) && std::is_integral_v<In> &&
                      (!std::is_same_v<Operation, core::Multiply> || sizeof(In) != 2)) {
            for (; length - i >= lanes<Out>; i += lanes<Out>)
                store(result + i, packed<Operation, Out>(loadWidened(x + i), loadWidened(y + i)));
        } else if constexpr (std::is_same_v<Operation, core::Multiply> && sizeof(In) == 1 && sizeof(Out) == 1) {
            for (; length - i >= lanes<Out>; i += lanes<Out>)
                store(result + i, bytesProduct(load(x + i), load(y + i)));
        }
        return i;
    }
};

} // namespace

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(VectorPhase)

} // namespace zevra::avx2
