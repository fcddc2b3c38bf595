// The timed loops that several benchmarks share: one call of the function per iteration over
// arrays of n elements, with items and bytes per second reported.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/buffers.h"
#include "zevra.h"

namespace zevra::bench {

template <class In, class Out>
void setCounters(benchmark::State& state, std::size_t inputs, std::size_t n)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n * (inputs * sizeof(In) + sizeof(Out))));
}

template <class In, class Out>
void runBinary(benchmark::State& state, zevStatus (*function)(const In*, const In*, Out*, zevSize))
{
    const std::size_t n = std::size_t(state.range(0));
    Array<In> x(n, 0), y(n, 1);
    Array<Out> result(n, 2);
    for (auto _ : state) {
        function(x.data, y.data, result.data, n);
        benchmark::DoNotOptimize(result.data);
        benchmark::ClobberMemory();
    }
    setCounters<In, Out>(state, 2, n);
}

} // namespace zevra::bench
