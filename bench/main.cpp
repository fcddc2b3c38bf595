// SPDX-License-Identifier: BSD-3-Clause
#include <benchmark/benchmark.h>

#include "bench/reporter.h"
#include "zevra.h"

namespace zevra::bench {
void registerContests(); // contests_bench.cpp
}

int main(int argc, char** argv)
{
    // The contests meet the exports as zevLibrary_Init chose their rows.
    zevLibrary_Init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    zevra::bench::registerContests();
    zevra::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
