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
__m256d _ZGVdN4v_exp(__m256d);
__m256d _ZGVdN4v_log(__m256d);
__m256d _ZGVdN4v_sin(__m256d);
__m256d _ZGVdN4v_tan(__m256d);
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
const Peers libmvecAvx2 = {fourAtATime<_ZGVdN4v_exp>, fourAtATime<_ZGVdN4v_log>, fourAtATime<_ZGVdN4v_sin>,
                           fourAtATime<_ZGVdN4v_tan>};
#else
const Peers libmvecAvx2 = {};
#endif

#if defined(ZEVRA_BENCH_SLEEF)
// SLEEF declares its functions with attributes that a template argument does not take: plain
// functions stand for them.
namespace {
__m256d sleefExp(__m256d x) { return Sleef_expd4_u10avx2(x); }
__m256d sleefLog(__m256d x) { return Sleef_logd4_u10avx2(x); }
__m256d sleefSin(__m256d x) { return Sleef_sind4_u10avx2(x); }
__m256d sleefTan(__m256d x) { return Sleef_tand4_u10avx2(x); }
} // namespace
const Peers sleefU10Avx2 = {fourAtATime<sleefExp>, fourAtATime<sleefLog>, fourAtATime<sleefSin>, fourAtATime<sleefTan>};
#else
const Peers sleefU10Avx2 = {};
#endif

} // namespace zevra::bench
