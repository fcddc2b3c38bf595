// SPDX-License-Identifier: BSD-3-Clause
// The bandwidth that the element-wise rows' streamed outputs must reach: a plain loop adding two
// arrays into a third, aligned, storing each vector with a non-temporal store straight from its
// register, in 64-byte vectors (what the AVX-512 rows meet) and in 32-byte ones (the AVX2 rows).
// Built for AVX-512 (bench/CMakeLists.txt), it is registered only where that runs.
#include <immintrin.h>

#include <cstddef>

#include "bench/streaming_triad.h"

namespace zevra::bench::streaming {
namespace {

template <class T, class Vector, class Load, class Add, class Store>
void triad(const T* x, const T* y, T* r, std::size_t n, Load load, Add add, Store store)
{
    constexpr std::size_t lanes = sizeof(Vector) / sizeof(T);
    std::size_t i = 0;
    for (; i + lanes <= n; i += lanes)
        store(r + i, add(load(x + i), load(y + i)));
    for (; i < n; ++i)
        r[i] = x[i] + y[i];
    _mm_sfence();
}

} // namespace

void add64f512(const double* x, const double* y, double* r, std::size_t n)
{
    triad<double, __m512d>(x, y, r, n, _mm512_load_pd, _mm512_add_pd, _mm512_stream_pd);
}
void add32f512(const float* x, const float* y, float* r, std::size_t n)
{
    triad<float, __m512>(x, y, r, n, _mm512_load_ps, _mm512_add_ps, _mm512_stream_ps);
}
void add64f256(const double* x, const double* y, double* r, std::size_t n)
{
    triad<double, __m256d>(x, y, r, n, _mm256_load_pd, _mm256_add_pd, _mm256_stream_pd);
}
void add32f256(const float* x, const float* y, float* r, std::size_t n)
{
    triad<float, __m256>(x, y, r, n, _mm256_load_ps, _mm256_add_ps, _mm256_stream_ps);
}

} // namespace zevra::bench::streaming
