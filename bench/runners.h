// The timed loops that several benchmarks share: one call of the function per iteration over
// arrays of n elements, with items and bytes per second reported, one loop per argument list.
#pragma once

#include <benchmark/benchmark.h>

#include "bench/buffers.h"
#include "zevra.h"

namespace zevra::bench {

// Callers name In and Out, which no argument carries. Bytes count the input arrays plus the
// result: two 32-bit inputs and a 64-bit result at n = 1024 give 1024 * (2 * 4 + 8) = 16384 per
// iteration.
template <class In, class Out>
void setCounters(benchmark::State& state, std::size_t inputs, std::size_t n)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n * (inputs * sizeof(In) + sizeof(Out))));
}

// In and Out are deduced from the function pointer, so the same loop serves widening and
// same-width functions.
template <class In, class Out>
void runBinary(benchmark::State& state, zevStatus (*function)(const In*, const In*, Out*, zevSize))
{
    const std::size_t n = std::size_t(state.range(0));
    Array<In> x(n, 0), y(n, 1);
    Array<Out> result(n, 2);
    for (auto _ : state) {
        function(x.data, y.data, result.data, n);
        // Together these make the stores count as observed, so the compiler cannot drop or merge
        // the work of successive iterations.
        benchmark::DoNotOptimize(result.data);
        benchmark::ClobberMemory();
    }
    setCounters<In, Out>(state, 2, n);
}

template <class T>
void runUnary(benchmark::State& state, zevStatus (*function)(const T*, T*, zevSize))
{
    const std::size_t n = std::size_t(state.range(0));
    Array<T> x(n, 0), result(n, 1);
    for (auto _ : state) {
        function(x.data, result.data, n);
        benchmark::DoNotOptimize(result.data);
        benchmark::ClobberMemory();
    }
    setCounters<T, T>(state, 1, n);
}

template <class T>
void runMultiplyAdd(benchmark::State& state, zevStatus (*function)(const T*, const T*, const T*, T*, zevSize))
{
    const std::size_t n = std::size_t(state.range(0));
    Array<T> x(n, 0), y(n, 1), z(n, 2), result(n, 3);
    for (auto _ : state) {
        function(x.data, y.data, z.data, result.data, n);
        benchmark::DoNotOptimize(result.data);
        benchmark::ClobberMemory();
    }
    setCounters<T, T>(state, 3, n);
}

// z is both an input and the result, hence the two inputs given to setCounters: 3 * sizeof(T)
// bytes per element. It is not refilled between iterations, so each call starts from what the last
// one left there.
template <class T>
void runMultiplyAddScalar(benchmark::State& state, zevStatus (*function)(const T*, const T*, T*, zevSize))
{
    const std::size_t n = std::size_t(state.range(0));
    Array<T> x(n, 0), z(n, 1);
    const T s = T(0.5);
    for (auto _ : state) {
        function(x.data, &s, z.data, n);
        benchmark::DoNotOptimize(z.data);
        benchmark::ClobberMemory();
    }
    setCounters<T, T>(state, 2, n);
}

} // namespace zevra::bench
