// Every export with a Nehalem kernel: the plain loop compiled here with -O3 -msse4.1 (the
// anchor), the kernel and its portable twin, called directly, at 1 K, 64 K and 4 M elements.
// Named "nehalem:<export>/<variant>/<size>", apart from the rows of core_bench.cpp.
#include <benchmark/benchmark.h>

#include <string>

#include "base/computational_exports.h"
#include "bench/buffers.h"
#include "bench/runners.h"
#include "bench/plain_sse4_1.h"
#include "library/dispatch_tables.h"
#include "zevra.h"

namespace {
using zevra::bench::Array;
using zevra::bench::runBinary;

template <class Function>
void registerNehalem(const char* name, zevra::DispatchTable<Function> table, Function* plain)
{
    const zevra::DispatchEntry<Function>* generic = &zevra::genericRow(table);
    for (const zevra::DispatchEntry<Function>& tuned : zevra::tunedRows(table)) {
        const zevra::DispatchEntry<Function>* row = &tuned;
        if (row->kind->generation != &zevra::generations::nehalem)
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
#define ZEVRA_REGISTER(name, family, operation, shape, ...) ZEVRA_REGISTER_##shape(name)
#define ZEVRA_REGISTER_binary(name) registerNehalem(#name, zevra::tables::name, zevra::bench::plainSse41::name);
#define ZEVRA_REGISTER_unary(name)
#define ZEVRA_REGISTER_ternary(name)
#define ZEVRA_REGISTER_scalarInPlace(name)
    ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_REGISTER)
#undef ZEVRA_REGISTER
#undef ZEVRA_REGISTER_binary
#undef ZEVRA_REGISTER_unary
#undef ZEVRA_REGISTER_ternary
#undef ZEVRA_REGISTER_scalarInPlace
    return 0;
}

const int registered = registerAll();

} // namespace
