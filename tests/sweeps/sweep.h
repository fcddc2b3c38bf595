// What the three sweeps share: a fast random generator, the workers that take the units of a
// sweep one after another, and the tally of each implementation (its count, the time spent on it
// summed over the workers, the first failure).
//
// Every unit draws its numbers from a seed made of the unit's own coordinates, never from the
// worker that runs it, so a sweep computes the same calls whatever the number of workers and a
// failure names the seed that repeats it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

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

using Clock = std::chrono::steady_clock;

inline uint64_t nanosecondsSince(Clock::time_point start)
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
}

// One implementation's share of a sweep: what was counted, the time spent on it summed over the
// workers, and the first failure, after which it is not swept further.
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

// printf into a std::string.
[[gnu::format(printf, 1, 2)]] std::string format(const char* format, ...);

} // namespace zevra::sweeps
