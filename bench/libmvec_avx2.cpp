// Built with -mavx2, so that the vector arguments pass in ymm registers as libmvec's AVX2
// functions take them. A tail of fewer than four elements goes through the same function.
#include "bench/libmvec_avx2.h"

#include <immintrin.h>

extern "C" {
__m256d _ZGVdN4v_exp(__m256d);
__m256d _ZGVdN4v_log(__m256d);
__m256d _ZGVdN4v_sin(__m256d);
__m256d _ZGVdN4v_tan(__m256d);
}

namespace zevra::bench {
namespace {

template <__m256d (*vector)(__m256d)>
zevStatus loop(const zev64f* x, zev64f* result, zevSize length)
{
    zevSize i = 0;
    for (; i + 4 <= length; i += 4)
        _mm256_storeu_pd(result + i, vector(_mm256_loadu_pd(x + i)));
    for (; i < length; ++i)
        result[i] = _mm256_cvtsd_f64(vector(_mm256_set1_pd(x[i])));
    return zevStatusOk;
}

} // namespace

zevStatus libmvecExp(const zev64f* x, zev64f* result, zevSize length) { return loop<_ZGVdN4v_exp>(x, result, length); }
zevStatus libmvecLog(const zev64f* x, zev64f* result, zevSize length) { return loop<_ZGVdN4v_log>(x, result, length); }
zevStatus libmvecSin(const zev64f* x, zev64f* result, zevSize length) { return loop<_ZGVdN4v_sin>(x, result, length); }
zevStatus libmvecTan(const zev64f* x, zev64f* result, zevSize length) { return loop<_ZGVdN4v_tan>(x, result, length); }

} // namespace zevra::bench
