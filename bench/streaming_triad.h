// SPDX-License-Identifier: BSD-3-Clause
// The plain streaming triads of bench/streaming_triad.cpp, which need AVX-512 to run.
#pragma once

#include <cstddef>

namespace zevra::bench::streaming {
void add64f512(const double* x, const double* y, double* r, std::size_t n);
void add32f512(const float* x, const float* y, float* r, std::size_t n);
void add64f256(const double* x, const double* y, double* r, std::size_t n);
void add32f256(const float* x, const float* y, float* r, std::size_t n);
} // namespace zevra::bench::streaming
