// SPDX-License-Identifier: BSD-3-Clause
// The reduction sweep: every reduction kernel that runs here (the Bulldozer kernels as their FMA3
// twins) on 10^7 calls, bit for bit against the model of its order of accumulation
// (tests/support/reduction_models.h).
//
// Each unit makes pools of values whose sums round at nearly every addition, and copies of them
// on 64-byte boundaries and shifted by a few bytes (elements at addresses that are not a multiple
// of their size, where the peel never ends). Each call takes its length (mostly up to three blocks
// and the longest peel), a random stretch of each pool from either copy, its result at a random
// offset; one call in sixteen has a NaN or an infinity at a random place, which the model's order
// carries to the result as the kernel's does.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/memory.h"
#include "tests/support/reduction_models.h"
#include "tests/support/values.h"
#include "tests/sweeps/parts.h"
#include "tests/sweeps/sweep.h"

namespace zevra::sweeps {
namespace {
using test::reductions::Order;
using test::reductions::Reduction;

constexpr uint64_t callsPerUnit = 50'000;

template <class T>
void sweepKernel(Reduction<T> reduction, const Order& order, uint64_t seed, uint64_t calls, Tally& tally)
{
    const bool squares = reduction.squares != nullptr;
    const uint64_t start = threadNanoseconds();
    Random random(seed);
    Pools<T, 2> pools(random, seed, test::reductions::ordinaryValues<T>);
    // Written into x and its two copies, one at a time, and put back after the call.
    const std::array<T, 4> specials = test::reductions::specialValues<T>();
    const std::size_t peel = order.alignment == 0 ? 0 : order.alignment / sizeof(T) - 1;
    const std::size_t around = 3 * 8 * order.lanes + peel + 2;

    uint64_t elements = 0;
    for (uint64_t call = 0; call < calls; ++call) {
        const std::size_t length = drawLength(random, around, longestCall);
        elements += length;
        const std::size_t xFrom = random.below(poolSize - length + 1), yFrom = random.below(poolSize - length + 1);
        const T* const x = pools.placed(0, xFrom, random.oneIn(8));
        const T* const y = squares ? x : pools.placed(1, yFrom, random.oneIn(8));
        const std::span<const T> xValues(pools.values(0).data() + xFrom, length);
        const std::span<const T> yValues = squares ? xValues : std::span<const T>(pools.values(1).data() + yFrom, length);

        constexpr std::size_t none = ~std::size_t(0);
        std::size_t special = none; // where the special value is, in the pool
        T saved{};
        if (length != 0 && random.oneIn(16)) {
            special = xFrom + random.below(length);
            saved = pools.values(0)[special];
            pools.set(0, special, specials[random.below(specials.size())]);
        }

        unsigned char* const resultBytes = pools.result() + random.below(64 - sizeof(T));
        std::memset(resultBytes - 64, untouched, 128 + sizeof(T));
        T* const result = reinterpret_cast<T*>(resultBytes);
        const T wanted = test::reductions::modelSum<T>(xValues, yValues, reinterpret_cast<std::uintptr_t>(x), order);
        reduction(x, y, result, length);
        const T got = unalignedLoad(result);

        if (special != none) {
            pools.set(0, special, saved);
        }
        if (test::bitsOf(got) != test::bitsOf(wanted)) {
            tally.fail(format("length %zu, x at %zu bytes past a 64-byte boundary, y at %zu, %s: 0x%llx, the model's order gives "
                              "0x%llx; unit seed 0x%llx, call %llu",
                              length, std::size_t(uintptr_t(x) % 64), std::size_t(uintptr_t(y) % 64),
                              special == none ? "no special value" : "a special value in x", bitsAsNumber(got),
                              bitsAsNumber(wanted), static_cast<unsigned long long>(seed), static_cast<unsigned long long>(call)));
            return;
        }
        if (!untouchedAround(resultBytes, resultBytes + sizeof(T), 64)) {
            tally.fail(format("length %zu: bytes beside the result were written; unit seed 0x%llx, call %llu", length,
                              static_cast<unsigned long long>(seed), static_cast<unsigned long long>(call)));
            return;
        }
    }
    if (const std::size_t k = pools.firstChanged(); k != 2) {
        tally.fail(format("input %s was written; unit seed 0x%llx", k == 0 ? "x" : "y", static_cast<unsigned long long>(seed)));
        return;
    }
    tally.add(elements, calls, threadNanoseconds() - start);
}

} // namespace

bool sweepReductions(uint64_t callsPerRow, unsigned workers)
{
    Batches batches(callsPerRow, callsPerUnit, 4);
    for (const test::reductions::Row& row : test::reductions::reductionRows()) {
        if (row.kind == &rows::Portable)
            continue;
        const std::string label = row.exportName + ", " + (row.kind ? row.kind->name : "a row of no known kind");
        const test::reductions::Kernel* model = nullptr;
        for (const test::reductions::Kernel& kernel : test::reductions::kernels)
            if (row.exportName == kernel.exportName && row.kind == kernel.kind)
                model = &kernel;
        if (!model)
            batches.findings.problems.push_back(label + " has no order model (tests/support/reduction_models.h)");
        else if (row.runsHere)
            batches.add(label, [function = row.function, order = model->order](uint64_t seed, uint64_t calls, Tally& tally) {
                std::visit([&](auto* f) { sweepKernel(test::reductions::asReduction(f), order, seed, calls, tally); }, function);
            });
        else if (row.kind == &rows::BulldozerFMA4 && measure::thisMachineRuns("fma"))
            batches.findings.problems.push_back(label + " has no FMA3 twin linked");
        else
            batches.findings.skipped.push_back(label);
    }
    return batches.run("reductions",
                       format("every reduction kernel against its order model, %llu calls each",
                              static_cast<unsigned long long>(callsPerRow)),
                       "elements", workers);
}

} // namespace zevra::sweeps
