// exp, log, sin and tan against their peers, at 1 K, 64 K and 4 M elements in one run: every
// implementation of each export that runs on this machine (tests/support/math_implementations.h:
// the rows of its dispatch table, a Bulldozer row as its FMA3 twin), glibc's scalar function in a
// loop compiled here with -O3 for baseline x86-64 (the anchor), and glibc's libmvec and SLEEF
// (u10) in AVX2 registers, which are neither bit-reproducible across processors nor as accurate
// in every range. Rows "peers:<export>"; besides the ratios to the anchor, the reporter gives them
// against libmvec (bench/main.cpp).
//
// The inputs are random over the range where each function does its ordinary work, the same for
// every variant of a row.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <string>

#include "bench/buffers.h"
#include "bench/math_loops.h"
#include "bench/peers_avx2.h"
#include "tests/support/math_implementations.h"

namespace {
using namespace zevra::bench;

struct Row {
    const zevra::test::MathExport& function;
    ArrayFunction* glibc;
    ArrayFunction* libmvec;
    ArrayFunction* sleef;
    Draw draw;
};

int registerAll()
{
    const auto& exports = zevra::test::mathExports;
    // exp: results from subnormal to near overflow; log: positive numbers of every magnitude;
    // sin and tan: a few dozen periods either side of zero.
    const Row rows[] = {
        {exports[0], glibcLoop<glibcExp>, libmvecAvx2.exp, sleefU10Avx2.exp, [](std::mt19937_64& r) { return uniform(r, -700.0, 700.0); }},
        {exports[1], glibcLoop<glibcLog>, libmvecAvx2.log, sleefU10Avx2.log, [](std::mt19937_64& r) { return std::exp(uniform(r, -700.0, 700.0)); }},
        {exports[2], glibcLoop<glibcSin>, libmvecAvx2.sin, sleefU10Avx2.sin, [](std::mt19937_64& r) { return uniform(r, -100.0, 100.0); }},
        {exports[3], glibcLoop<glibcTan>, libmvecAvx2.tan, sleefU10Avx2.tan, [](std::mt19937_64& r) { return uniform(r, -100.0, 100.0); }},
    };
    const bool avx2 = zevra::test::thisMachineRuns("avx2");
    for (const Row& row : rows) {
        const std::string subject = std::string("peers:") + row.function.name + "/";
        const auto add = [&](const std::string& variant, ArrayFunction* function) {
            if (function)
                for (const long size : sizes)
                    benchmark::RegisterBenchmark((subject + variant).c_str(), runArrayFunction, function, row.draw)->Arg(size);
        };
        add("glibc", row.glibc);
        if (avx2) {
            add("libmvec-avx2", row.libmvec);
            add("sleef-u10-avx2", row.sleef);
        }
        for (const zevra::test::MathImplementation& implementation : zevra::test::runnableImplementationsOf(row.function))
            add(implementation.name, implementation.function);
    }
    return 0;
}

const int registered = registerAll();

} // namespace
