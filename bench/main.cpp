#include <benchmark/benchmark.h>

#include "bench/ratios.h"
#include "zevra.h"

int main(int argc, char** argv)
{
    zevLibrary_Init();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // The baselines that each row of ratios is measured against, by variant name.
    // The Math functions' peers rows are compared with glibc's libmvec as well.
    zevra::bench::RatioReporter reporter({"plain", "plain-sse4.1", "plain-avx2", "glibc", "direct", "textbook", "builtin", "portable"},
                                         {"libmvec-avx2"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
