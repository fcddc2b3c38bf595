// SPDX-License-Identifier: BSD-3-Clause
// What the three sweeps share: a fast random generator, the workers that take the units of a
// sweep one after another, and the tally of each implementation (its count, the processor time
// spent on it summed over the workers, the first failure).
//
// Every unit draws its numbers from a seed made of the unit's own coordinates, never from the
// worker that runs it, so a sweep computes the same calls whatever the number of workers and a
// failure names the seed that repeats it.
#pragma once

#include <time.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/support/values.h"

namespace zevra::sweeps {

// splitmix64: a few instructions per number, where a sweep draws several numbers per call.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t next()
    {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EB;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n), n > 0.
    uint64_t below(uint64_t n) { return uint64_t((unsigned __int128)next() * n >> 64); }
    bool oneIn(uint64_t n) { return below(n) == 0; }
    double uniform(double low, double high) { return low + (high - low) * (double(next() >> 11) * 0x1p-53); }

private:
    uint64_t state_;
};

// The length of one call: seven calls in eight up to `around` (a few blocks and the longest peel
// of the implementation), where the phases meet; seven in 64 up to 1024 elements, and one in 64
// up to `longest`, many blocks in a row.
inline std::size_t drawLength(Random& random, std::size_t around, std::size_t longest)
{
    const uint64_t kind = random.below(64);
    if (kind < 56)
        return random.below(around + 1);
    if (kind < 63)
        return random.below(1025);
    return random.below(longest + 1);
}

// The seed of a unit, from its coordinates (which sweep, which implementation, which unit).
inline uint64_t seedOf(uint64_t a, uint64_t b, uint64_t c = 0)
{
    Random mix(a * 0x100000001B3 ^ b);
    mix.next();
    return mix.next() ^ (c * 0x9E3779B97F4A7C15);
}

// The processors this process may run on: what taskset or the CI machine grants it.
unsigned workerCount();

// Runs work(unit) for every unit below `units` on `workers` threads, each unit once, and returns
// the seconds that took.
double runUnits(std::size_t units, unsigned workers, void (*work)(std::size_t unit, void* context), void* context);

template <class Work>
double runUnits(std::size_t units, unsigned workers, Work& work)
{
    return runUnits(
        units, workers, [](std::size_t unit, void* context) { (*static_cast<Work*>(context))(unit); }, &work);
}

// The processor time of the calling thread, in nanoseconds: what an implementation's share of a
// sweep took, unswollen by other tests that CTest runs beside the sweeps.
inline uint64_t threadNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return uint64_t(now.tv_sec) * 1'000'000'000 + uint64_t(now.tv_nsec);
}

// One implementation's share of a sweep: what was counted, the processor time spent on it summed
// over the workers, and the first failure, after which it is not swept further.
class Tally {
public:
    explicit Tally(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

    void add(uint64_t count, uint64_t calls, uint64_t nanoseconds)
    {
        count_ += count;
        calls_ += calls;
        nanoseconds_ += nanoseconds;
    }
    uint64_t count() const { return count_; }
    uint64_t calls() const { return calls_; }
    double seconds() const { return double(nanoseconds_) * 1e-9; }

    // Keeps the first failure only.
    void fail(const std::string& what)
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (!failed_)
            failure_ = what;
        failed_ = true;
    }
    bool failed() const { return failed_; }
    std::string failure() const
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return failure_;
    }

private:
    std::string name_;
    std::atomic<uint64_t> count_{0}, calls_{0}, nanoseconds_{0};
    std::atomic<bool> failed_{false};
    mutable std::mutex mutex_;
    std::string failure_;
};

// A byte array with 128 bytes to spare on both sides, its start on a 64-byte boundary: room for
// arrays at any offset and for the bytes around them.
class Bytes {
public:
    explicit Bytes(std::size_t size) : storage_(size + 5 * 64) {}
    unsigned char* start() { return storage_.data() + (64 - uintptr_t(storage_.data()) % 64) + 128; }

private:
    std::vector<unsigned char> storage_;
};

// What the bytes beside an output array hold before a call, and must hold after it.
inline constexpr unsigned char untouched = 0xA5;

// Whether the `count` bytes before p and the `count` bytes from end hold `untouched`.
inline bool untouchedAround(const unsigned char* p, const unsigned char* end, std::size_t count)
{
    for (std::size_t i = 1; i <= count; ++i)
        if (p[-std::ptrdiff_t(i)] != untouched || end[i - 1] != untouched)
            return false;
    return true;
}

// The sweeps of calls draw the arrays of every call from pools of this many values, and make no
// call longer than longestCall.
inline constexpr std::size_t poolSize = std::size_t(1) << 14;
inline constexpr std::size_t longestCall = 8192;

// The memory of one worker for its pools, large enough for any element type: for each of up to
// three pools a copy on 64-byte boundaries and a shifted one, room for a result and for the
// result it is compared with.
struct PoolMemory {
    std::array<Bytes, 3> aligned{Bytes(poolSize * 8), Bytes(poolSize * 8), Bytes(poolSize * 8)};
    std::array<Bytes, 3> shifted{Bytes(poolSize * 8), Bytes(poolSize * 8), Bytes(poolSize * 8)};
    Bytes result{longestCall * 8}, expected{longestCall * 8};
};
PoolMemory& poolMemoryOfThisWorker();

// K pools of values of T for a batch of calls, and the copies of them that a kernel reads: one on
// 64-byte boundaries, so that a stretch of it lies at a random offset, and one shifted by 1 to
// sizeof(T) - 1 bytes, whose elements lie at addresses that are not a multiple of their size.
// What the model or the generic row reads is values(k).
template <class T, std::size_t K>
class Pools {
public:
    template <class Make>
    Pools(Random& random, uint64_t seed, Make make) : memory_(poolMemoryOfThisWorker())
    {
        for (std::size_t k = 0; k < K; ++k) {
            values_[k] = make(poolSize, seedOf(seed, k));
            aligned_[k] = memory_.aligned[k].start();
            shifted_[k] = memory_.shifted[k].start() + (sizeof(T) > 1 ? 1 + random.below(sizeof(T) - 1) : 0);
            std::memcpy(aligned_[k], values_[k].data(), poolSize * sizeof(T));
            std::memcpy(shifted_[k], values_[k].data(), poolSize * sizeof(T));
        }
    }

    std::vector<T>& values(std::size_t k) { return values_[k]; }
    // The kernel's copy of element i of pool k, shifted or not.
    T* placed(std::size_t k, std::size_t i, bool shifted)
    {
        return reinterpret_cast<T*>((shifted ? shifted_[k] : aligned_[k]) + i * sizeof(T));
    }
    // Element i of pool k, in the values and in both copies.
    void set(std::size_t k, std::size_t i, T value)
    {
        values_[k][i] = value;
        std::memcpy(placed(k, i, false), &value, sizeof value);
        std::memcpy(placed(k, i, true), &value, sizeof value);
    }
    // The number of the first pool whose copies differ from its values (a kernel wrote into an
    // input), K if none does.
    std::size_t firstChanged() const
    {
        for (std::size_t k = 0; k < K; ++k)
            if (std::memcmp(aligned_[k], values_[k].data(), poolSize * sizeof(T)) != 0 ||
                std::memcmp(shifted_[k], values_[k].data(), poolSize * sizeof(T)) != 0)
                return k;
        return K;
    }
    unsigned char* result() { return memory_.result.start(); }
    unsigned char* expected() { return memory_.expected.start(); }

private:
    PoolMemory& memory_;
    std::array<std::vector<T>, K> values_;
    std::array<unsigned char*, K> aligned_{}, shifted_{};
};

template <class T>
unsigned long long bitsAsNumber(T value)
{
    return static_cast<unsigned long long>(test::bitsOf(value));
}

// printf into a std::string.
[[gnu::format(printf, 1, 2)]] std::string format(const char* format, ...);

// What a sweep finds before its first call: the rows that do not run here, and problems (a row
// without a model, a Bulldozer row without its twin), each of which fails the sweep.
struct Findings {
    std::vector<std::string> skipped, problems;
};

// The first line of a sweep, and the rows it leaves out.
void announce(const char* part, const std::string& what, unsigned workers, const Findings& findings);

// A line per tally, the failures and problems, and the totals of one sweep; whether none failed.
bool report(const char* part, const std::vector<const Tally*>& tallies, const char* counted, double seconds, unsigned workers,
            const Findings& findings);

// The implementations of a sweep of calls, each with the function that makes a batch of its calls
// from a seed: unit u is batch u / n of implementation u % n, so that all of them run side by side.
class Batches {
public:
    using Sweep = std::function<void(uint64_t seed, uint64_t calls, Tally& tally)>;

    Batches(uint64_t callsEach, uint64_t callsPerUnit, uint64_t salt)
        : callsEach_(callsEach), callsPerUnit_(callsPerUnit), salt_(salt)
    {
    }
    void add(const std::string& name, Sweep sweep) { rows_.push_back({std::make_unique<Tally>(name), std::move(sweep)}); }
    Findings findings;

    // Runs every batch on `workers` threads and reports; whether all passed.
    bool run(const char* part, const std::string& what, const char* counted, unsigned workers);

    void operator()(std::size_t unit);

private:
    struct Row {
        std::unique_ptr<Tally> tally;
        Sweep sweep;
    };
    uint64_t callsEach_, callsPerUnit_, salt_;
    std::vector<Row> rows_;
};

} // namespace zevra::sweeps
