// Array loops over glibc's libmvec and SLEEF in AVX2 registers; built with -mavx2. The arrays are
// walked four elements at a time with unaligned loads and stores, the last few elements in a
// padded vector, so that every element of any length is computed.
#include "bench/peers_avx2.h"

#include <immintrin.h>

#include <cstring>

#if defined(ZEVRA_BENCH_SLEEF)
#include <sleef.h>
#endif

#if defined(ZEVRA_BENCH_LIBMVEC)
// glibc's AVX2 variants, named by the vector function ABI: 'd' AVX2, 'N4' four lanes, 'v' one
// vector argument.
extern "C" {
#define ZEVRA_LIBMVEC(exportName, name, ...) __m256d _ZGVdN4v_##name(__m256d);
ZEVRA_MATH_FUNCTIONS(ZEVRA_LIBMVEC)
#undef ZEVRA_LIBMVEC
}
#endif

namespace zevra::bench {
namespace {

template <__m256d (*vector)(__m256d)>
[[gnu::noinline]] zevStatus fourAtATime(const zev64f* x, zev64f* result, zevSize length)
{
    zevSize i = 0;
    for (; i + 4 <= length; i += 4)
        _mm256_storeu_pd(result + i, vector(_mm256_loadu_pd(x + i)));
    if (i < length) {
        double in[4] = {1.0, 1.0, 1.0, 1.0}, out[4];
        std::memcpy(in, x + i, (length - i) * sizeof(double));
        _mm256_storeu_pd(out, vector(_mm256_loadu_pd(in)));
        std::memcpy(result + i, out, (length - i) * sizeof(double));
    }
    return zevStatusOk;
}

} // namespace

#if defined(ZEVRA_BENCH_LIBMVEC)
#define ZEVRA_LIBMVEC(exportName, name, ...) fourAtATime<_ZGVdN4v_##name>,
const Peers libmvecAvx2 = {{ZEVRA_MATH_FUNCTIONS(ZEVRA_LIBMVEC)}};
#undef ZEVRA_LIBMVEC
#else
const Peers libmvecAvx2 = {};
#endif

#if defined(ZEVRA_BENCH_SLEEF)
// SLEEF declares its functions with attributes that a template argument does not take: plain
// functions stand for them.
namespace {
#define ZEVRA_SLEEF(exportName, name, ...) \
    __m256d sleef_##name(__m256d x) { return Sleef_##name##d4_u10avx2(x); }
ZEVRA_MATH_FUNCTIONS(ZEVRA_SLEEF)
#undef ZEVRA_SLEEF
} // namespace
#define ZEVRA_SLEEF(exportName, name, ...) fourAtATime<sleef_##name>,
const Peers sleefU10Avx2 = {{ZEVRA_MATH_FUNCTIONS(ZEVRA_SLEEF)}};
#undef ZEVRA_SLEEF
#else
const Peers sleefU10Avx2 = {};
#endif

} // namespace zevra::bench
