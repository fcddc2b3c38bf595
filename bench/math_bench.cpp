// The portable exp, log, sin and tan, called directly, against a loop over glibc's exp, log, sin
// and tan compiled here with -O3 for baseline x86-64 (the anchor), at 1 K and 64 K elements.
// The inputs are random over the range where each function does its ordinary work, so that
// timings include whatever a data-dependent branch would cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "bench/buffers.h"
#include "library/implementations.h"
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

void registerFunction(const char* name, MathFunction* portable, MathFunction* glibc, double (*draw)(std::mt19937_64&))
{
    for (const long size : {1L << 10, 1L << 16}) {
        benchmark::RegisterBenchmark((std::string(name) + "/glibc").c_str(), runMath, glibc, draw)->Arg(size);
        benchmark::RegisterBenchmark((std::string(name) + "/portable").c_str(), runMath, portable, draw)->Arg(size);
    }
}

int registerAll()
{
    namespace p = zevra::portable;
    // exp: results from subnormal to near overflow; log: positive numbers of every magnitude;
    // sin and tan: a few dozen periods either side of zero.
    registerFunction("zevMath_Exp_V64f_V64f", p::zevMath_Exp_V64f_V64f, glibcLoop<glibcExp>,
                     [](std::mt19937_64& r) { return uniform(r, -700.0, 700.0); });
    registerFunction("zevMath_Log_V64f_V64f", p::zevMath_Log_V64f_V64f, glibcLoop<glibcLog>,
                     [](std::mt19937_64& r) { return std::exp(uniform(r, -700.0, 700.0)); });
    registerFunction("zevMath_Sin_V64f_V64f", p::zevMath_Sin_V64f_V64f, glibcLoop<glibcSin>,
                     [](std::mt19937_64& r) { return uniform(r, -100.0, 100.0); });
    registerFunction("zevMath_Tan_V64f_V64f", p::zevMath_Tan_V64f_V64f, glibcLoop<glibcTan>,
                     [](std::mt19937_64& r) { return uniform(r, -100.0, 100.0); });
    return 0;
}

const int registered = registerAll();

} // namespace
