// SPDX-License-Identifier: BSD-3-Clause
// The cost of dispatch: an export at length 1 against a direct call of the implementation
// zevLibrary_Init put in its slot (the anchor), "dispatch/<variant>/1".
#include <benchmark/benchmark.h>

#include "bench/reporter.h"
#include "library/slots.h"
#include "zevra.h"

namespace {

// The whole cost of dispatch at call time: the export's one indirect jump.
void dispatchCost(benchmark::State& state, bool direct)
{
    const auto function = direct ? zevra::slots.zevCore_Add_V32fV32f_V32f : zevCore_Add_V32fV32f_V32f;
    zev32f x[1] = {1.0f}, y[1] = {2.0f}, result[1];
    for (auto _ : state) {
        benchmark::DoNotOptimize(function(x, y, result, 1));
        benchmark::ClobberMemory();
    }
}

int registerAll()
{
    zevra::bench::subjects()["dispatch"] = {"direct", {}};
    benchmark::RegisterBenchmark("dispatch/direct/1", dispatchCost, true);
    benchmark::RegisterBenchmark("dispatch/export/1", dispatchCost, false);
    return 0;
}

const int registered = registerAll();

} // namespace
