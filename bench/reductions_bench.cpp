// The reduction kernels of every row this machine can run (measure/implementations.h), called
// directly, against their portable twin (the anchor), at 1 K, 64 K and 4 M elements; the
// Bulldozer kernels as their FMA3 twins, which do the same work with FMA3 in place of FMA4. Where
// the build found OpenBLAS, its cblas_sdot and cblas_ddot on one thread (the kernels use one) time
// the same sums; the sums of squares are its dot product of x with itself. Named
// "reductions:<export>/<row kind>/<size>".
#include <benchmark/benchmark.h>

#include <string>

#include "bench/buffers.h"
#include "library/dispatch_tables.h"
#include "measure/fma3_twins.h"
#include "measure/implementations.h"
#include "zevra.h"

#if defined(ZEVRA_BENCH_OPENBLAS)
#include <cblas.h>
#endif

namespace {
using zevra::bench::Array;

template <class T>
using Dot = zevStatus(const T*, const T*, T*, zevSize);
template <class T>
using Squares = zevStatus(const T*, T*, zevSize);

template <class T>
void timeReduction(benchmark::State& state, Dot<T>* function)
{
    const std::size_t n = std::size_t(state.range(0));
    Array<T> x(n, 0), y(n, 1);
    T result;
    for (auto _ : state) {
        function(x.data, y.data, &result, n);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(2 * n * sizeof(T)));
}

template <class T>
void timeReduction(benchmark::State& state, Squares<T>* function)
{
    const std::size_t n = std::size_t(state.range(0));
    Array<T> x(n, 0);
    T result;
    for (auto _ : state) {
        function(x.data, &result, n);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(n));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n * sizeof(T)));
}

#if defined(ZEVRA_BENCH_OPENBLAS)
zevStatus openblasDot(const zev32f* x, const zev32f* y, zev32f* result, zevSize n)
{
    *result = cblas_sdot(blasint(n), x, 1, y, 1);
    return zevStatusOk;
}
zevStatus openblasDot(const zev64f* x, const zev64f* y, zev64f* result, zevSize n)
{
    *result = cblas_ddot(blasint(n), x, 1, y, 1);
    return zevStatusOk;
}
zevStatus openblasSquares(const zev32f* x, zev32f* result, zevSize n)
{
    *result = cblas_sdot(blasint(n), x, 1, x, 1);
    return zevStatusOk;
}
zevStatus openblasSquares(const zev64f* x, zev64f* result, zevSize n)
{
    *result = cblas_ddot(blasint(n), x, 1, x, 1);
    return zevStatusOk;
}
#endif

template <class Function>
void registerReduction(const char* name, zevra::DispatchTable<Function> table, Function* twin, Function* openblas)
{
    const std::string subject = std::string("reductions:") + name;
    const auto implementations = zevra::measure::runnableImplementationsOf(table, twin);
    for (const long size : zevra::bench::sizes) {
        for (const auto& implementation : implementations)
            benchmark::RegisterBenchmark((subject + "/" + implementation.name).c_str(),
                                         [](benchmark::State& state, Function* f) { timeReduction(state, f); },
                                         implementation.function)
                ->Arg(size);
        if (openblas)
            benchmark::RegisterBenchmark((subject + "/openblas").c_str(),
                                         [](benchmark::State& state, Function* f) { timeReduction(state, f); }, openblas)
                ->Arg(size);
    }
}

int registerAll()
{
#if defined(ZEVRA_BENCH_OPENBLAS)
    openblas_set_num_threads(1);
    Dot<zev32f>* dot32 = openblasDot;
    Dot<zev64f>* dot64 = openblasDot;
    Squares<zev32f>* squares32 = openblasSquares;
    Squares<zev64f>* squares64 = openblasSquares;
#else
    Dot<zev32f>* dot32 = nullptr;
    Dot<zev64f>* dot64 = nullptr;
    Squares<zev32f>* squares32 = nullptr;
    Squares<zev64f>* squares64 = nullptr;
#endif
#define ZEVRA_REGISTER(name, openblas) registerReduction(#name, zevra::tables::name, &zevra::bulldozer_fma3::name, openblas);
    ZEVRA_REGISTER(zevCore_DotProduct_V32fV32f_S32f, dot32)
    ZEVRA_REGISTER(zevCore_DotProduct_V64fV64f_S64f, dot64)
    ZEVRA_REGISTER(zevCore_SumSquares_V32f_S32f, squares32)
    ZEVRA_REGISTER(zevCore_SumSquares_V64f_S64f, squares64)
#undef ZEVRA_REGISTER
    return 0;
}

const int registered = registerAll();

} // namespace
