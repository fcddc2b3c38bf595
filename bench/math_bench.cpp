// The portable exp, log, sin and tan, called directly, against a loop over glibc's exp, log, sin
// and tan compiled here with -O3 for baseline x86-64 (the anchor), at 1 K and 64 K elements.
// The inputs are random over the range where each function does its ordinary work, so that
// timings include whatever a data-dependent branch would cost.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "bench/math_loops.h"
#include "library/implementations.h"
#include "zevra.h"

namespace {
using namespace zevra::bench;
using MathFunction = ArrayFunction;

void registerFunction(const char* name, MathFunction* portable, MathFunction* glibc, double (*draw)(std::mt19937_64&))
{
    for (const long size : {1L << 10, 1L << 16}) {
        benchmark::RegisterBenchmark((std::string(name) + "/glibc").c_str(), runArrayFunction, glibc, draw)->Arg(size);
        benchmark::RegisterBenchmark((std::string(name) + "/portable").c_str(), runArrayFunction, portable, draw)->Arg(size);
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
