// SPDX-License-Identifier: BSD-3-Clause
// The WELL1024a exports at 64 K values, in nanoseconds per value, against the anchor written here:
// the textbook WELL1024a loop (the published recurrence over a global state, addressed by its
// index macros). All of them are one row, "WELL1024a/<variant>/65536", measured against the
// textbook loop; std::mt19937 meets the generator in the contests (measure/contests.h).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/reporter.h"
#include "measure/arrays.h"
#include "zevra.h"

namespace {
using zevra::measure::Array;

// Goes through Arg, so it is both the length each benchmark reads back from state.range(0) and the
// /65536 that ends its name. textbookLoop writes 1000 samples into an array of this length before
// timing, so it must not drop below 1000.
constexpr long valueCount = 1 << 16;

// The textbook generator: one global state and index, the words named by macros relative to it.
namespace textbook {

// A ring of 32 words. Every step wraps the index with & 0x1f, so state_i stays in 0 to 31.
unsigned int STATE[32];
unsigned int state_i = 0;

#define V0 STATE[state_i]
#define VM1 STATE[(state_i + 3) & 0x1fU]
#define VM2 STATE[(state_i + 24) & 0x1fU]
#define VM3 STATE[(state_i + 10) & 0x1fU]
// The word before the current one, as adding 31 modulo 32 steps back by one. newV0 names the same
// word, so this has to be read before newV0 is written.
#define VRm1 STATE[(state_i + 31) & 0x1fU]
#define newV0 STATE[(state_i + 31) & 0x1fU]
#define newV1 STATE[state_i]
#define MAT0POS(t, v) ((v) ^ ((v) >> (t)))
// t is negative here and the shift goes left by -t: MAT0NEG(-19, v) is v ^ (v << 19).
#define MAT0NEG(t, v) ((v) ^ ((v) << (-(t))))

inline unsigned int WELLRNG1024a()
{
    // With state_i at 0, z0 is STATE[31]; the step then overwrites STATE[0] and STATE[31], moves
    // state_i to 31 and returns the new STATE[31]. The macros read state_i at each use, so it may
    // change only after both writes.
    const unsigned int z0 = VRm1;
    const unsigned int z1 = V0 ^ MAT0POS(8, VM1);
    const unsigned int z2 = MAT0NEG(-19, VM2) ^ MAT0NEG(-14, VM3);
    newV1 = z1 ^ z2;
    newV0 = MAT0NEG(-11, z0) ^ MAT0NEG(-7, z1) ^ MAT0NEG(-13, z2);
    state_i = (state_i + 31) & 0x1fU;
    return STATE[state_i];
}

#undef V0
#undef VM1
#undef VM2
#undef VM3
#undef VRm1
#undef newV0
#undef newV1
#undef MAT0POS
#undef MAT0NEG

// Copies the words and the index, so the export can later advance the same record without
// disturbing this generator. The index must be below 32, as V0 uses it unmasked.
void seed(const zevRandom_WELL1024a& record)
{
    for (int n = 0; n < 32; ++n)
        STATE[n] = record.state[n];
    state_i = record.index;
}

[[gnu::noinline]] void fill(unsigned int* samples, long n)
{
    for (long i = 0; i < n; ++i)
        samples[i] = WELLRNG1024a();
}

} // namespace textbook

// The rate counter multiplies n by the iterations and divides by the time, and kInvert takes the
// reciprocal: 65536 values in 131.072 microseconds per iteration show as 2 ns.
void setCounters(benchmark::State& state, long n)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    // Values per second, inverted: the time per value.
    state.counters["per_value"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

zevRandom_WELL1024a initialRecord()
{
    zevRandom_WELL1024a record;
    zevRandom_WELL1024a_Init(&record);
    return record;
}

void textbookLoop(benchmark::State& state)
{
    const long n = state.range(0);
    Array<zev32u> samples(n, 0);
    // The anchor must be the same generator: its first values against the export's.
    zevRandom_WELL1024a record = initialRecord();
    textbook::seed(record);
    textbook::fill(samples.data, 1000);
    zev32u expected[1000];
    zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(&record, expected, 1000);
    for (int i = 0; i < 1000; ++i)
        if (samples.data[i] != expected[i]) {
            // Returning before the timed loop leaves the row marked as an error instead of timing
            // a different generator.
            state.SkipWithError("the textbook loop is not WELL1024a");
            return;
        }
    for (auto _ : state) {
        textbook::fill(samples.data, n);
        benchmark::DoNotOptimize(samples.data);
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

template <class T, class Call>
void runExport(benchmark::State& state, Call call)
{
    const long n = state.range(0);
    Array<T> samples(n, 0);
    zevRandom_WELL1024a record = initialRecord();
    for (auto _ : state) {
        call(&record, samples.data, zevSize(n));
        benchmark::DoNotOptimize(samples.data);
        benchmark::ClobberMemory();
    }
    setCounters(state, n);
}

// X(variant, element type, call with the record, samples and length)
#define ZEVRA_RANDOM_BENCHMARKS(X)                                                                                   \
    X(DiscreteUniform__V32u, zev32u, zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(r, s, n))                    \
    X(DiscreteUniform_S32uS32u_V32u, zev32u, zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(r, 0, 9, s, n)) \
    X(FPUniform_S32fS32f_V32f, zev32f, zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f(r, 1.0f, 2.0f, s, n))     \
    X(FPUniform_S64fS64f_V64f, zev64f, zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f(r, 1.0, 2.0, s, n))       \
    X(Uniform_S32fS32f_V32f_Acc32, zev32f, zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32(r, 0.0f, 1.0f, s, n)) \
    X(Uniform_S64fS64f_V64f_Acc32, zev64f, zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32(r, 0.0, 1.0, s, n)) \
    X(Uniform_S64fS64f_V64f_Acc64, zev64f, zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64(r, 0.0, 1.0, s, n))

int registerAll()
{
    zevra::bench::subjects()["WELL1024a"] = {"textbook", {}};
    benchmark::RegisterBenchmark("WELL1024a/textbook", textbookLoop)->Arg(valueCount);
#define REGISTER(variant, T, call)                                                                        \
    benchmark::RegisterBenchmark("WELL1024a/" #variant, [](benchmark::State& state) {                     \
        runExport<T>(state, [](zevRandom_WELL1024a* r, T* s, zevSize n) { call; });                      \
    })->Arg(valueCount);
    ZEVRA_RANDOM_BENCHMARKS(REGISTER)
#undef REGISTER
    return 0;
}

// Initialising this constant is what runs the registration, ahead of main.
const int registered = registerAll();

} // namespace
