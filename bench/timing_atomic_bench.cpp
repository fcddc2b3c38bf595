// SPDX-License-Identifier: BSD-3-Clause
// The atomic exports uncontended, each against the compiler builtin of the same operation and
// order written inline (the anchor), and an acquire/release pair of the cycle counter against the
// same instructions written inline.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/reporter.h"
#include "timing/cycle_counter.h"
#include "zevra.h"

namespace {

using Swap = zevStatus (*)(volatile zev32u*, zev32u, zev32u*);
using CompareAndSwap = zevStatus (*)(volatile zev32u*, zev32u, zev32u);

// The order is a template argument because it is fixed for each instantiation, so the builtin
// compiles to the instructions of that one order, with no choice of order inside the timed loop.
template <int order>
void builtinSwap(benchmark::State& state)
{
    volatile zev32u word = 0;
    zev32u next = 0;
    for (auto _ : state) {
        zev32u old = __atomic_exchange_n(&word, ++next, order);
        benchmark::DoNotOptimize(old);
    }
}

// The export arrives as a pointer chosen at registration, so each pass times an indirect call as
// well as the exchange. The status and the old value are both kept alive, as a caller would use
// them.
void exportedSwap(benchmark::State& state, Swap swap)
{
    volatile zev32u word = 0;
    zev32u next = 0, old = 0;
    for (auto _ : state) {
        zevStatus status = swap(&word, ++next, &old);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(old);
    }
}

// Every compare-and-swap matches: the word holds the count, which is replaced by its successor.
template <int order>
void builtinCompareAndSwap(benchmark::State& state)
{
    // A failed comparison stores nothing, so the builtin accepts no release semantics for it:
    // release falls back to relaxed and acquire-release to acquire, while relaxed, acquire and
    // sequentially consistent serve for both outcomes.
    constexpr int failureOrder = order == __ATOMIC_RELEASE ? __ATOMIC_RELAXED
                                 : order == __ATOMIC_ACQ_REL ? __ATOMIC_ACQUIRE
                                                             : order;
    volatile zev32u word = 0;
    zev32u count = 0;
    for (auto _ : state) {
        // A fresh copy each pass, since the builtin overwrites expected with the value it found
        // when the comparison fails; count must stay untouched by that.
        zev32u expected = count;
        bool replaced = __atomic_compare_exchange_n(&word, &expected, count + 1, false, order, failureOrder);
        benchmark::DoNotOptimize(replaced);
        ++count;
    }
}

void exportedCompareAndSwap(benchmark::State& state, CompareAndSwap compareAndSwap)
{
    volatile zev32u word = 0;
    zev32u count = 0;
    for (auto _ : state) {
        // The new value comes before the comparand, the reverse of the builtin's order. On the
        // first pass the word is 0, the comparand 0 and the new value 1; with the two exchanged, 0
        // would be compared with 1 and nothing replaced.
        zevStatus status = compareAndSwap(&word, count + 1, count);
        benchmark::DoNotOptimize(status);
        ++count;
    }
}

// The instructions of an acquire/release pair written inline: CPUID and RDTSC, then RDTSCP.
void builtinCyclePair(benchmark::State& state)
{
    for (auto _ : state) {
        const uint64_t start = zevra::TimeStampCounter::readAfterSerialising();
        const uint64_t end = zevra::TimeStampCounter::readAfterCompletion();
        benchmark::DoNotOptimize(end - start);
    }
}

// The release function is a template argument, not a run-time pointer as for the swaps, so each
// instantiation calls it directly. It gets the same counter that the acquire was given just
// before.
template <zevStatus (*release)(zev64u*, zev64u*)>
void cyclePair(benchmark::State& state)
{
    zev64u counter = 0, cycles = 0;
    for (auto _ : state) {
        zevLibrary_GetCpuCyclesAcquire(&counter);
        zevStatus status = release(&counter, &cycles);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(cycles);
    }
}

// Binds the feature mask at compile time, which leaves the two-parameter signature that cyclePair
// takes.
template <zev64u isaFeatures>
zevStatus releaseWith(zev64u* state, zev64u* cycles)
{
    return zevra::releaseCycles<zevra::TimeStampCounter>(isaFeatures, state, cycles);
}

template <int order>
void registerOrder(const char* name, Swap swap, CompareAndSwap compareAndSwap)
{
    const std::string swapName = std::string("zevAtomic_Swap_") + name + "_S32uS32u_S32u";
    const std::string casName = std::string("zevAtomic_CompareAndSwap_") + name + "_S32uS32uS32u";
    // Both keys are the benchmark names without their "/builtin/1" or "/export/1" ending, so they
    // must change together with the names registered below.
    zevra::bench::subjects()[swapName] = zevra::bench::subjects()[casName] = {"builtin", {}};
    benchmark::RegisterBenchmark((swapName + "/builtin/1").c_str(), builtinSwap<order>);
    // Arguments after the function are passed on to it behind the state, here the export to call.
    benchmark::RegisterBenchmark((swapName + "/export/1").c_str(), exportedSwap, swap);
    benchmark::RegisterBenchmark((casName + "/builtin/1").c_str(), builtinCompareAndSwap<order>);
    benchmark::RegisterBenchmark((casName + "/export/1").c_str(), exportedCompareAndSwap, compareAndSwap);
}

int registerAll()
{
    // The order, the name and the two exports must agree in each row: the compiler checks only the
    // function types, so a mismatched row would still build and compare different orders.
    registerOrder<__ATOMIC_RELAXED>("Relaxed", zevAtomic_Swap_Relaxed_S32uS32u_S32u, zevAtomic_CompareAndSwap_Relaxed_S32uS32uS32u);
    registerOrder<__ATOMIC_ACQUIRE>("Acquire", zevAtomic_Swap_Acquire_S32uS32u_S32u, zevAtomic_CompareAndSwap_Acquire_S32uS32uS32u);
    registerOrder<__ATOMIC_RELEASE>("Release", zevAtomic_Swap_Release_S32uS32u_S32u, zevAtomic_CompareAndSwap_Release_S32uS32uS32u);
    registerOrder<__ATOMIC_SEQ_CST>("Ordered", zevAtomic_Swap_Ordered_S32uS32u_S32u, zevAtomic_CompareAndSwap_Ordered_S32uS32uS32u);

    // "export" releases along the path the processor description chooses; "cpuid" and "rdtscp"
    // force each path of the release (the acquire side is always CPUID then RDTSC).
    zevra::bench::subjects()["zevLibrary_GetCpuCyclesAcquireRelease"] = {"builtin", {}};
    benchmark::RegisterBenchmark("zevLibrary_GetCpuCyclesAcquireRelease/builtin/1", builtinCyclePair);
    benchmark::RegisterBenchmark("zevLibrary_GetCpuCyclesAcquireRelease/export/1", cyclePair<zevLibrary_GetCpuCyclesRelease>);
    benchmark::RegisterBenchmark("zevLibrary_GetCpuCyclesAcquireRelease/cpuid/1", cyclePair<releaseWith<0>>);
    benchmark::RegisterBenchmark("zevLibrary_GetCpuCyclesAcquireRelease/rdtscp/1", cyclePair<releaseWith<ZEV_FEATURE_MASK(zevX86IsaFeatureRDTSCP)>>);
    return 0;
}

// Initialising this constant runs the registrations during static initialisation, before main, so
// subjects() must already be usable then. The value itself carries nothing.
const int registered = registerAll();

} // namespace
