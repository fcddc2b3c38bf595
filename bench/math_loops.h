// What the Math benchmarks share: the anchor (bench/glibc_loops.h), and the timed loop of an array
// function over random inputs from a range, the same for every variant of a row.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "bench/buffers.h"
#include "bench/glibc_loops.h"
#include "math/functions.h"
#include "measure/math_functions.h"
#include "zevra.h"

namespace zevra::bench {

using ArrayFunction = zevStatus(const zev64f*, zev64f*, zevSize);

inline void runArrayFunction(benchmark::State& state, ArrayFunction* function, const measure::Range* range)
{
    const std::size_t n = std::size_t(state.range(0));
    Array<zev64f> x(n, 0), result(n, 1);
    std::mt19937_64 random(42);
    for (std::size_t i = 0; i < n; ++i)
        x.data[i] = measure::drawInput(range->draw, range->low, range->high, random);
    for (auto _ : state) {
        function(x.data, result.data, n);
        benchmark::DoNotOptimize(result.data);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
}

} // namespace zevra::bench
