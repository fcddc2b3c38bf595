// Every row of the dispatch tables of exp, log, sin and tan, called directly (the Bulldozer
// kernels as their FMA3 twins, which compute the same steps with FMA3 instead of FMA4), against a
// loop over glibc's exp, log, sin and tan compiled here with -O3 for baseline x86-64 (the
// anchor), and beside glibc's libmvec AVX2 functions, at 1 K, 64 K and 4 M elements. The inputs
// are random over the range where each function does its ordinary work, so that timings include
// whatever a data-dependent branch would cost. Rows this machine cannot run are left out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "bench/buffers.h"
#include "bench/libmvec_avx2.h"
#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "tests/support/fma3_twins.h"
#include "zevra.h"

namespace {
using zevra::bench::Array;
using MathFunction = zevStatus(const zev64f*, zev64f*, zevSize);

template <double (*function)(double)>
[[gnu::noinline]] zevStatus glibcLoop(const zev64f* x, zev64f* result, zevSize n)
{
    for (zevSize i = 0; i < n; ++i)
        result[i] = function(x[i]);
    return zevStatusOk;
}

double glibcExp(double x) { return std::exp(x); }
double glibcLog(double x) { return std::log(x); }
double glibcSin(double x) { return std::sin(x); }
double glibcTan(double x) { return std::tan(x); }

void runMath(benchmark::State& state, MathFunction* function, double (*draw)(std::mt19937_64&))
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

double uniform(std::mt19937_64& random, double low, double high)
{
    return std::uniform_real_distribution<double>(low, high)(random);
}

// The name of a row's variant, and whether this machine runs it (a Bulldozer row as its twin).
const char* variantName(const zevra::RowKind* kind)
{
    using namespace zevra::rows;
    return kind == &NehalemSSE4_1 ? "nehalem" : kind == &SandyBridgeAVX ? "sandybridge" : kind == &BulldozerFMA4 ? "bulldozer-fma3"
         : kind == &PortableAVX2 ? "avx2" : "portable";
}

bool runsHere(uint64_t simdFeatures)
{
    using namespace zevra::features;
    __builtin_cpu_init();
    if (simdFeatures & FMA4)
        return __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
    if (simdFeatures & AVX2)
        return __builtin_cpu_supports("avx2");
    if (simdFeatures & AVX)
        return __builtin_cpu_supports("avx");
    return !(simdFeatures & SSE4_1) || __builtin_cpu_supports("sse4.1");
}

// glibc's loop (the anchor), every row of the export's dispatch table, and libmvec's AVX2 function.
void registerFunction(const char* name, const zevra::DispatchEntry<MathFunction>* table, MathFunction* twin, MathFunction* glibc,
                      MathFunction* libmvec, double (*draw)(std::mt19937_64&))
{
    const auto add = [&](const char* variant, MathFunction* function, long size) {
        benchmark::RegisterBenchmark((std::string(name) + "/" + variant).c_str(), runMath, function, draw)->Arg(size);
    };
    for (const long size : zevra::bench::sizes) {
        add("glibc", glibc, size);
        for (const zevra::DispatchEntry<MathFunction>* row = table;; ++row) {
            const zevra::RowKind* kind = zevra::rowKindOf(*row);
            MathFunction* function = kind == &zevra::rows::BulldozerFMA4 ? twin : row->implementation;
            if (function && runsHere(row->simdFeatures))
                add(variantName(kind), function, size);
            if (zevra::isGenericRow(*row))
                break;
        }
        if (runsHere(zevra::features::AVX2))
            add("libmvec-avx2", libmvec, size);
    }
}

int registerAll()
{
    namespace t = zevra::tables;
    namespace twins = zevra::bulldozer_fma3;
    namespace b = zevra::bench;
    // exp: results from subnormal to near overflow; log: positive numbers of every magnitude;
    // sin and tan: a few dozen periods either side of zero.
    registerFunction("zevMath_Exp_V64f_V64f", t::zevMath_Exp_V64f_V64f, twins::zevMath_Exp_V64f_V64f, glibcLoop<glibcExp>,
                     b::libmvecExp, [](std::mt19937_64& r) { return uniform(r, -700.0, 700.0); });
    registerFunction("zevMath_Log_V64f_V64f", t::zevMath_Log_V64f_V64f, twins::zevMath_Log_V64f_V64f, glibcLoop<glibcLog>,
                     b::libmvecLog, [](std::mt19937_64& r) { return std::exp(uniform(r, -700.0, 700.0)); });
    registerFunction("zevMath_Sin_V64f_V64f", t::zevMath_Sin_V64f_V64f, twins::zevMath_Sin_V64f_V64f, glibcLoop<glibcSin>,
                     b::libmvecSin, [](std::mt19937_64& r) { return uniform(r, -100.0, 100.0); });
    registerFunction("zevMath_Tan_V64f_V64f", t::zevMath_Tan_V64f_V64f, twins::zevMath_Tan_V64f_V64f, glibcLoop<glibcTan>,
                     b::libmvecTan, [](std::mt19937_64& r) { return uniform(r, -100.0, 100.0); });
    return 0;
}

const int registered = registerAll();

} // namespace
