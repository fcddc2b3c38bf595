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
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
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

constexpr std::size_t pool = std::size_t(1) << 14;
constexpr std::size_t longest = 8192;
constexpr uint64_t callsPerUnit = 50'000;

struct Buffers {
    std::array<Bytes, 2> aligned{Bytes(pool * 8), Bytes(pool * 8)};
    std::array<Bytes, 2> shifted{Bytes(pool * 8), Bytes(pool * 8)};
    Bytes result{64};
};

Buffers& buffersOfThisWorker()
{
    thread_local Buffers buffers;
    return buffers;
}

template <class T>
T fromBits(uint64_t bits)
{
    if constexpr (sizeof(T) == 4)
        return std::bit_cast<T>(uint32_t(bits));
    else
        return std::bit_cast<T>(bits);
}

template <class T>
unsigned long long bitsAsNumber(T value)
{
    return static_cast<unsigned long long>(test::bitsOf(value));
}

template <class T>
void sweepKernel(Reduction<T> reduction, const Order& order, uint64_t seed, uint64_t calls, Tally& tally)
{
    using Limits = std::numeric_limits<T>;
    const bool squares = reduction.squares != nullptr;
    Buffers& buffers = buffersOfThisWorker();
    const Clock::time_point start = Clock::now();
    Random random(seed);

    std::array<std::vector<T>, 2> values;
    std::array<unsigned char*, 2> aligned{}, shifted{};
    for (std::size_t k = 0; k < 2; ++k) {
        values[k] = test::reductions::ordinaryValues<T>(pool, seedOf(seed, k));
        aligned[k] = buffers.aligned[k].start();
        shifted[k] = buffers.shifted[k].start() + 1 + random.below(sizeof(T) - 1);
        std::memcpy(aligned[k], values[k].data(), pool * sizeof(T));
        std::memcpy(shifted[k], values[k].data(), pool * sizeof(T));
    }
    const auto placed = [&](std::size_t k, std::size_t i, bool misaligned) {
        return reinterpret_cast<T*>((misaligned ? shifted[k] : aligned[k]) + i * sizeof(T));
    };
    // Written into x and its two copies, one at a time, and put back after the call.
    const T specials[] = {Limits::quiet_NaN(), fromBits<T>(sizeof(T) == 4 ? 0xFF800123 : 0xFFF0000000000123) /* signalling */,
                          Limits::infinity(), -Limits::infinity()};
    const std::size_t peel = order.alignment == 0 ? 0 : order.alignment / sizeof(T) - 1;
    const std::size_t around = 3 * 8 * order.lanes + peel + 2;

    uint64_t elements = 0;
    for (uint64_t call = 0; call < calls; ++call) {
        const std::size_t length = drawLength(random, around, longest);
        elements += length;
        const std::size_t xFrom = random.below(pool - length + 1), yFrom = random.below(pool - length + 1);
        const T* const x = placed(0, xFrom, random.oneIn(8));
        const T* const y = squares ? x : placed(1, yFrom, random.oneIn(8));
        const std::span<const T> xValues(values[0].data() + xFrom, length);
        const std::span<const T> yValues = squares ? xValues : std::span<const T>(values[1].data() + yFrom, length);

        constexpr std::size_t none = ~std::size_t(0);
        std::size_t special = none; // where the special value is, in the pool
        T saved{};
        if (length != 0 && random.oneIn(16)) {
            special = xFrom + random.below(length);
            saved = values[0][special];
            const T value = specials[random.below(std::size(specials))];
            values[0][special] = value;
            unalignedStore(placed(0, special, false), value);
            unalignedStore(placed(0, special, true), value);
        }

        unsigned char* const resultBytes = buffers.result.start() + random.below(64 - sizeof(T));
        std::memset(resultBytes - 64, untouched, 128 + sizeof(T));
        T* const result = reinterpret_cast<T*>(resultBytes);
        const T wanted = test::reductions::modelSum<T>(xValues, yValues, reinterpret_cast<std::uintptr_t>(x), order);
        reduction(x, y, result, length);
        const T got = unalignedLoad(result);

        if (special != none) {
            values[0][special] = saved;
            unalignedStore(placed(0, special, false), saved);
            unalignedStore(placed(0, special, true), saved);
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
    for (std::size_t k = 0; k < 2; ++k)
        if (std::memcmp(aligned[k], values[k].data(), pool * sizeof(T)) != 0 ||
            std::memcmp(shifted[k], values[k].data(), pool * sizeof(T)) != 0) {
            tally.fail(format("input %s was written; unit seed 0x%llx", k == 0 ? "x" : "y", static_cast<unsigned long long>(seed)));
            return;
        }
    tally.add(elements, calls, nanosecondsSince(start));
}

struct Kernel {
    std::unique_ptr<Tally> tally;
    std::function<void(uint64_t seed, uint64_t calls, Tally&)> sweep;
};

class ReductionSweep {
public:
    explicit ReductionSweep(uint64_t callsPerRow) : callsPerRow_(callsPerRow)
    {
        for (const test::reductions::Row& row : test::reductions::reductionRows()) {
            if (row.kind == &rows::Portable)
                continue;
            const std::string label = row.exportName + ", " + (row.kind ? row.kind->name : "a row of no known kind");
            const test::reductions::Kernel* model = nullptr;
            for (const test::reductions::Kernel& kernel : test::reductions::kernels)
                if (row.exportName == kernel.exportName && row.kind == kernel.kind)
                    model = &kernel;
            if (!model) {
                problems_.push_back(label + " has no order model (tests/support/reduction_models.h)");
                continue;
            }
            if (!row.runsHere) {
                if (row.kind == &rows::BulldozerFMA4 && test::thisMachineRuns("fma"))
                    problems_.push_back(label + " has no FMA3 twin linked");
                else
                    skipped_.push_back(label);
                continue;
            }
            kernels_.push_back({std::make_unique<Tally>(label), [function = row.function, order = model->order](
                                                                    uint64_t seed, uint64_t calls, Tally& tally) {
                                    std::visit([&](auto* f) { sweepKernel(test::reductions::asReduction(f), order, seed, calls, tally); },
                                               function);
                                }});
        }
    }

    std::size_t unitsPerKernel() const { return std::size_t((callsPerRow_ + callsPerUnit - 1) / callsPerUnit); }
    std::size_t units() const { return unitsPerKernel() * kernels_.size(); }
    const std::vector<std::string>& skipped() const { return skipped_; }
    const std::vector<std::string>& problems() const { return problems_; }

    std::vector<const Tally*> tallies() const
    {
        std::vector<const Tally*> all;
        for (const Kernel& kernel : kernels_)
            all.push_back(kernel.tally.get());
        return all;
    }

    void operator()(std::size_t unit)
    {
        const std::size_t k = unit % kernels_.size(), batch = unit / kernels_.size();
        Kernel& kernel = kernels_[k];
        if (kernel.tally->failed())
            return;
        const uint64_t calls = std::min<uint64_t>(callsPerUnit, callsPerRow_ - batch * callsPerUnit);
        kernel.sweep(seedOf(4, k, batch), calls, *kernel.tally);
    }

private:
    uint64_t callsPerRow_;
    std::vector<Kernel> kernels_;
    std::vector<std::string> skipped_, problems_;
};

} // namespace

bool sweepReductions(uint64_t callsPerRow, unsigned workers)
{
    ReductionSweep sweep(callsPerRow);
    std::printf("sweep reductions: every reduction kernel against its order model, %llu calls each, %u workers\n",
                static_cast<unsigned long long>(callsPerRow), workers);
    for (const std::string& row : sweep.skipped())
        std::printf("  not run here (this machine lacks its features): %s\n", row.c_str());
    std::fflush(stdout);
    const double seconds = runUnits(sweep.units(), workers, sweep);
    bool passed = report("reductions", sweep.tallies(), "elements", seconds, workers);
    for (const std::string& problem : sweep.problems()) {
        std::printf("sweep reductions FAILED: %s\n", problem.c_str());
        passed = false;
    }
    return passed;
}

} // namespace zevra::sweeps
