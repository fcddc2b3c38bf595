// Every export with a Nehalem kernel: the plain loop compiled here with -O3 -msse4.1 (the
// anchor), the kernel and its portable twin, called directly, at 1 K, 64 K and 4 M elements.
// Named "nehalem:<export>/<variant>/<size>", apart from the rows of core_bench.cpp.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/buffers.h"
#include "bench/runners.h"
#include "bench/plain_sse4_1.h"
#include "core/elementwise_functions.h"
#include "library/dispatch_tables.h"
#include "zevra.h"

namespace {
using zevra::bench::Array;
using zevra::bench::runBinary;

template <class Function>
void registerNehalem(const char* name, const zevra::DispatchEntry<Function>* table, Function* plain)
{
    const zevra::DispatchEntry<Function>* generic = table;
    while (!zevra::isGenericRow(*generic))
        ++generic;
    for (const zevra::DispatchEntry<Function>* row = table; row != generic; ++row) {
        if (row->microarchitecture != zevCpuMicroarchitectureNehalem)
            continue;
        const std::string subject = std::string("nehalem:") + name;
        const auto runner = [](benchmark::State& state, Function* f) { runBinary(state, f); };
        for (const long size : zevra::bench::sizes) {
            benchmark::RegisterBenchmark((subject + "/plain-sse4.1").c_str(), runner, plain)->Arg(size);
            benchmark::RegisterBenchmark((subject + "/kernel").c_str(), runner, row->implementation)->Arg(size);
            benchmark::RegisterBenchmark((subject + "/portable").c_str(), runner, generic->implementation)->Arg(size);
        }
    }
}

int registerAll()
{
#define ZEVRA_REGISTER(name, Operation, In, Out) \
    registerNehalem(#name, zevra::tables::name, zevra::bench::plainSse41::name);
    ZEVRA_BINARY_FUNCTIONS(ZEVRA_REGISTER)
#undef ZEVRA_REGISTER
    return 0;
}

const int registered = registerAll();

} // namespace
