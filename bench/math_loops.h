// What the Math benchmarks share: the anchor, a loop over glibc's scalar exp, log, sin or tan
// compiled here with -O3 for baseline x86-64, and the timed loop of an array function over random
// inputs, the same for every variant of a row.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "bench/buffers.h"
#include "zevra.h"

namespace zevra::bench {

using ArrayFunction = zevStatus(const zev64f*, zev64f*, zevSize);
using Draw = double (*)(std::mt19937_64&);

template <double (*function)(double)>
[[gnu::noinline]] zevStatus glibcLoop(const zev64f* x, zev64f* result, zevSize n)
{
    for (zevSize i = 0; i < n; ++i)
        result[i] = function(x[i]);
    return zevStatusOk;
}

inline double glibcExp(double x) { return std::exp(x); }
inline double glibcLog(double x) { return std::log(x); }
inline double glibcSin(double x) { return std::sin(x); }
inline double glibcTan(double x) { return std::tan(x); }

inline double uniform(std::mt19937_64& random, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

inline void runArrayFunction(benchmark::State& state, ArrayFunction* function, Draw draw)
{
    const std::size_t n = std::size_t(state.range(0));
    Array<zev64f> x(n, 0), result(n, 1);
    std::mt19937_64 random(42);
    for (std::size_t i = 0; i < n; ++i)
        x.data[i] = draw(random);
    for (auto _ : state) {
        function(x.data, result.data, n);
        benchmark::DoNotOptimize(result.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

} // namespace zevra::bench
