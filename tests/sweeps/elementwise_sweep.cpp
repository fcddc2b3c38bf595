// SPDX-License-Identifier: BSD-3-Clause
// The element-wise sweep: every tuned row of the 46 element-wise tables that runs here (the
// Nehalem kernels and the rows "portable AVX2" and "portable AVX-512") on 10^7 calls, bit for bit against the generic
// row of its table, with the freedom of tests/support/elementwise_calls.h where both operands of
// an operation are NaN.
//
// Each unit makes pools of random values (random bit patterns salted with edge values) and copies
// of them, one on 64-byte boundaries and one shifted by a few bytes, so that an element of the
// shifted copy lies at an address that is not a multiple of its size. Each call takes its length
// (mostly up to three of the largest blocks and the longest peel), a random stretch of each pool,
// from either copy, so that every array lies at a random offset; the result at a random offset
// too, one call in eight at any byte; one call in eight in place where the types allow (for the
// scalar MultiplyAdd, whose z is its result: x = z), and the scalar MultiplyAdd's multiplier in z
// one call in two. The generic row computes from the same values into an array of its own.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "base/memory.h"
#include "library/dispatch.h"
#include "tests/support/elementwise_calls.h"
#include "measure/this_machine.h"
#include "tests/support/values.h"
#include "tests/sweeps/parts.h"
#include "tests/sweeps/sweep.h"

namespace zevra::sweeps {
namespace {

// Three of the largest blocks (128 elements: two 64-byte vectors of bytes), the longest peel (63
// bytes before a 64-byte boundary) and one more, as in the kernel test for the AVX-512 rows.
constexpr std::size_t around = 3 * 128 + 63 + 1;
constexpr uint64_t callsPerUnit = 50'000;

std::size_t offsetOf(const void* p) { return std::size_t(uintptr_t(p) % 64); }

template <class Call>
void sweepRow(typename Call::Function* kernel, typename Call::Function* portable, uint64_t seed, uint64_t calls, Tally& tally)
{
    using In = typename Call::Input;
    using Out = typename Call::Output;
    constexpr std::size_t inputs = Call::inputs.size();
    constexpr bool scalar = !Call::ownResult; // the scalar MultiplyAdd: in[1] is z, the result
    const uint64_t start = threadNanoseconds();
    Random random(seed);
    Pools<In, inputs> pools(random, seed, test::randomValues<In>);
    Out* const expected = reinterpret_cast<Out*>(pools.expected());

    uint64_t elements = 0;
    for (uint64_t call = 0; call < calls; ++call) {
        const std::size_t length = drawLength(random, around, longestCall);
        elements += length;
        std::array<In*, inputs> theirs{}, mine{}; // the generic row's arrays, the kernel's
        for (std::size_t k = 0; k < inputs; ++k) {
            const std::size_t from = random.below(poolSize - length + 1);
            theirs[k] = pools.values(k).data() + from;
            mine[k] = pools.placed(k, from, sizeof(In) > 1 && random.oneIn(8));
        }
        const std::size_t resultOffset = random.oneIn(8) ? random.below(64) : random.below(64 / sizeof(Out)) * sizeof(Out);
        unsigned char* const resultBytes = pools.result() + resultOffset;
        unsigned char* const resultEnd = resultBytes + length * sizeof(Out);
        std::memset(resultBytes - 64, untouched, 64);
        std::memset(resultEnd, untouched, 64);
        Out* const result = reinterpret_cast<Out*>(resultBytes);

        std::string aliasing = "separate arrays";
        const In* myMultiplier = nullptr;
        const In* theirMultiplier = nullptr;
        if constexpr (scalar) {
            std::memcpy(resultBytes, theirs[1], length * sizeof(In));
            std::memcpy(expected, theirs[1], length * sizeof(In));
            mine[1] = reinterpret_cast<In*>(resultBytes);
            if (random.oneIn(8)) {
                mine[0] = mine[1];
                theirs[0] = theirs[1];
                aliasing = "x = z";
            }
            const uint64_t where = length == 0 ? 0 : random.below(4);
            if (where < 2) {
                const std::size_t at = random.below(poolSize);
                myMultiplier = pools.placed(0, at, sizeof(In) > 1 && random.oneIn(8));
                theirMultiplier = &pools.values(0)[at];
            } else {
                const std::size_t at = where == 2 ? 0 : length - 1;
                myMultiplier = reinterpret_cast<const In*>(resultBytes + at * sizeof(In));
                theirMultiplier = theirs[1] + at;
                aliasing += where == 2 ? ", y = &z[0]" : ", y = &z[length - 1]";
            }
            std::array<In*, inputs> generic = {theirs[0], reinterpret_cast<In*>(expected)};
            Call::call(portable, generic.data(), nullptr, theirMultiplier, length);
        } else {
            if constexpr (std::is_same_v<In, Out>) {
                if (random.oneIn(8)) {
                    const std::size_t k = random.below(inputs);
                    std::memcpy(resultBytes, theirs[k], length * sizeof(In));
                    mine[k] = reinterpret_cast<In*>(resultBytes);
                    aliasing = std::string("result = ") + Call::inputs[k];
                }
            }
            Call::call(portable, theirs.data(), expected, nullptr, length);
        }
        Call::call(kernel, mine.data(), result, myMultiplier, length);

        if (std::memcmp(resultBytes, expected, length * sizeof(Out)) != 0) {
            const In multiplier = theirMultiplier ? *theirMultiplier : In{};
            for (std::size_t i = 0; i < length; ++i) {
                const Out got = unalignedLoad(result + i);
                if (test::bitsOf(got) == test::bitsOf(expected[i]))
                    continue;
                std::array<In, inputs> operands;
                for (std::size_t k = 0; k < inputs; ++k)
                    operands[k] = theirs[k][i];
                const std::vector<Out> possible = Call::possible(operands.data(), multiplier);
                bool allowed = false;
                for (const Out v : possible)
                    allowed = allowed || test::bitsOf(v) == test::bitsOf(got);
                if (allowed)
                    continue;
                std::string message = format("element %zu of length %zu, %s, offsets within 64 bytes:", i, length, aliasing.c_str());
                for (std::size_t k = 0; k < inputs; ++k)
                    message += format(" %s %zu", Call::inputs[k], offsetOf(mine[k]));
                if constexpr (Call::ownResult)
                    message += format(" result %zu", offsetOf(result));
                else
                    message += format(" y %zu", offsetOf(myMultiplier));
                message += ":";
                for (std::size_t k = 0; k < inputs; ++k)
                    message += format(" %s 0x%llx", Call::inputs[k], bitsAsNumber(operands[k]));
                if constexpr (scalar)
                    message += format(" multiplier 0x%llx", bitsAsNumber(multiplier));
                message += format(" gave 0x%llx, the generic row 0x%llx; unit seed 0x%llx, call %llu", bitsAsNumber(got),
                                  bitsAsNumber(expected[i]), static_cast<unsigned long long>(seed),
                                  static_cast<unsigned long long>(call));
                tally.fail(message);
                return;
            }
        }
        if (!untouchedAround(resultBytes, resultEnd, 64)) {
            tally.fail(format("length %zu, %s: bytes beside the result were written; unit seed 0x%llx, call %llu", length,
                              aliasing.c_str(), static_cast<unsigned long long>(seed), static_cast<unsigned long long>(call)));
            return;
        }
    }
    if (const std::size_t k = pools.firstChanged(); k != inputs) {
        tally.fail(format("input %s was written; unit seed 0x%llx", Call::inputs[k], static_cast<unsigned long long>(seed)));
        return;
    }
    tally.add(elements, calls, threadNanoseconds() - start);
}

} // namespace

bool sweepElementwise(uint64_t callsPerRow, unsigned workers)
{
    Batches batches(callsPerRow, callsPerUnit, 3);
    test::forEachElementwiseTable([&]<class Call>(const char* name, DispatchTable<typename Call::Function> table) {
        for (const auto& row : tunedRows(table)) {
            const std::string label = std::string(name) + ", " + row.kind->name;
            if (!measure::runsOnThisMachine(row)) {
                batches.findings.skipped.push_back(label);
                continue;
            }
            batches.add(label, [kernel = row.implementation, portable = genericRow(table).implementation](
                                   uint64_t seed, uint64_t calls, Tally& tally) {
                sweepRow<Call>(kernel, portable, seed, calls, tally);
            });
        }
    });
    return batches.run("elementwise",
                       format("every tuned row against its generic row, %llu calls each", static_cast<unsigned long long>(callsPerRow)),
                       "elements", workers);
}

} // namespace zevra::sweeps
