// Every Math function against its peers, at 1 K, 64 K and 4 M elements in one run: every
// implementation of each export that runs on this machine (measure/implementations.h: the rows of
// its dispatch table, a Bulldozer row as its FMA3 twin), glibc's scalar function in a loop
// compiled here with -O3 for baseline x86-64 (the anchor), and glibc's libmvec and SLEEF (u10) in
// AVX2 registers, which are neither bit-reproducible across processors nor as accurate in every
// range. Rows "peers:<export>"; besides the ratios to the anchor, the reporter gives them against
// libmvec (bench/main.cpp).
//
// The inputs are random over the range where each function does its ordinary work (its first
// range in math/functions.h), the same for every variant of a row.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/buffers.h"
#include "bench/math_loops.h"
#include "bench/peers_avx2.h"
#include "measure/math_functions.h"

namespace {
using namespace zevra::bench;
using zevra::measure::MathExport;

int registerAll()
{
#define ZEVRA_GLIBC(exportName, name, ...) glibcLoop<glibc_##name>,
    ArrayFunction* const glibc[] = {ZEVRA_MATH_FUNCTIONS(ZEVRA_GLIBC)};
#undef ZEVRA_GLIBC
    const bool avx2 = zevra::measure::thisMachineRuns("avx2");
    for (std::size_t f = 0; f < std::size(zevra::measure::mathExports); ++f) {
        const MathExport& function = zevra::measure::mathExports[f];
        const zevra::measure::Range* range = &zevra::measure::ordinaryRange(function.function);
        const std::string subject = std::string("peers:") + function.exportName + "/";
        const auto add = [&](const std::string& variant, ArrayFunction* implementation) {
            if (implementation)
                for (const long size : sizes)
                    benchmark::RegisterBenchmark((subject + variant).c_str(), runArrayFunction, implementation, range)->Arg(size);
        };
        add("glibc", glibc[f]);
        if (avx2) {
            add("libmvec-avx2", libmvecAvx2.of[f]);
            add("sleef-u10-avx2", sleefU10Avx2.of[f]);
        }
        for (const zevra::measure::MathImplementation& implementation : zevra::measure::runnableImplementationsOf(function))
            add(implementation.name, implementation.function);
    }
    return 0;
}

const int registered = registerAll();

} // namespace
