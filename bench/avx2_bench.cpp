// Every export with a row "portable AVX2": the plain loop compiled here with -O3 -mavx2 (the
// anchor), the row's implementation and the generic row's, called directly, at 1 K, 64 K and
// 4 M elements. Named "avx2:<export>/<variant>/<size>" (--benchmark_filter=^avx2:). The
// functions whose outputs are the most often that large again at 4 M and 16 M elements, where
// the rows stream their outputs and the plain loop does not: "large:<export>/<variant>/<size>".
// Where this machine has AVX-512, the same for every row "portable AVX-512", with its plain loop
// in 512-bit vectors and the AVX2 row beside it: "avx512:<export>/<variant>/<size>" (and
// "large512:"), --benchmark_filter=^avx512:, best with --benchmark_enable_random_interleaving.
#include <benchmark/benchmark.h>

#include <string>

#include "base/computational_exports.h"
#include "bench/buffers.h"
#include "bench/plain_avx2.h"
#include "bench/plain_avx512.h"
#include "bench/runners.h"
#include "library/dispatch_tables.h"
#include "measure/this_machine.h"
#include "zevra.h"

namespace {

template <class Function, class Runner>
void registerAvx2(const char* name, zevra::DispatchTable<Function> table, Function* plain, Function* plain512,
                  Runner runner)
{
    const std::string export_ = name;
    bool large = false;
    for (const char* function : {"Add_", "Subtract_", "Multiply_"})
        for (const char* types : {"V64fV64f_V64f", "V32fV32f_V32f", "V8uV8u_V16u"})
            large = large || export_ == std::string("zevCore_") + function + types;
    const zevra::DispatchEntry<Function>* generic = &zevra::genericRow(table);
    const zevra::DispatchEntry<Function>* avx2 = nullptr;
    for (const zevra::DispatchEntry<Function>& row : zevra::tunedRows(table))
        if (row.kind == &zevra::rows::PortableAVX2)
            avx2 = &row;
    for (const zevra::DispatchEntry<Function>& tuned : zevra::tunedRows(table)) {
        const zevra::DispatchEntry<Function>* row = &tuned;
        const bool wide = row->kind == &zevra::rows::PortableAVX512;
        if (row != avx2 && !(wide && avx2 && zevra::measure::runsOnThisMachine(*row)))
            continue;
        const auto sizes = [&](const char* family, const auto& lengths) {
            const std::string subject = family + export_;
            for (const long size : lengths) {
                if (wide) {
                    benchmark::RegisterBenchmark((subject + "/plain-avx512").c_str(), runner, plain512)->Arg(size);
                    benchmark::RegisterBenchmark((subject + "/avx512").c_str(), runner, row->implementation)->Arg(size);
                } else {
                    benchmark::RegisterBenchmark((subject + "/plain-avx2").c_str(), runner, plain)->Arg(size);
                }
                benchmark::RegisterBenchmark((subject + "/avx2").c_str(), runner, avx2->implementation)->Arg(size);
                benchmark::RegisterBenchmark((subject + "/portable").c_str(), runner, generic->implementation)->Arg(size);
            }
        };
        sizes(wide ? "avx512:" : "avx2:", zevra::bench::sizes);
        if (large)
            sizes(wide ? "large512:" : "large:", zevra::bench::largeSizes);
    }
}

int registerAll()
{
    using namespace zevra::bench;
    const auto binary = [](benchmark::State& state, auto* f) { runBinary(state, f); };
    const auto unary = [](benchmark::State& state, auto* f) { runUnary(state, f); };
    const auto ternary = [](benchmark::State& state, auto* f) { runMultiplyAdd(state, f); };
    const auto scalarInPlace = [](benchmark::State& state, auto* f) { runMultiplyAddScalar(state, f); };
#define ZEVRA_REGISTER(name, family, operation, shape, ...) \
    registerAvx2(#name, zevra::tables::name, plainAvx2::name, plainAvx512::name, shape);
    ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_REGISTER)
#undef ZEVRA_REGISTER
    return 0;
}

// Initialising this constant registers the benchmarks before main runs them.
const int registered = registerAll();

} // namespace
