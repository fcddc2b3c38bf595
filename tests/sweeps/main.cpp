// zevra_sweeps: the long sweeps of every kernel that runs on this machine.
//
//   zevra_sweeps math [inputs]        every Math implementation on 10^8 inputs (or `inputs`)
//   zevra_sweeps elementwise [calls]  every tuned and AVX2 element-wise row, 10^7 calls each
//   zevra_sweeps reductions [calls]   every reduction kernel, 10^7 calls each
//
// Each prints, per implementation, what it counted and the time spent on it (summed over the
// workers), then the totals, and exits with 1 after printing the first failure of any of them.
#include <pthread.h>
#include <sched.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/sweeps/parts.h"
#include "tests/sweeps/sweep.h"

namespace zevra::sweeps {

unsigned workerCount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    const unsigned processors = std::thread::hardware_concurrency();
    return processors ? processors : 1;
}

double runUnits(std::size_t units, unsigned workers, void (*work)(std::size_t unit, void* context), void* context)
{
    const Clock::time_point start = Clock::now();
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            for (std::size_t unit; (unit = next++) < units;)
                work(unit, context);
        });
    for (std::thread& thread : threads)
        thread.join();
    return double(nanosecondsSince(start)) * 1e-9;
}

std::string format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char text[1024];
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

bool report(const char* part, const std::vector<const Tally*>& tallies, const char* counted, double seconds, unsigned workers)
{
    uint64_t count = 0, calls = 0;
    double busy = 0;
    bool passed = true;
    for (const Tally* tally : tallies) {
        std::printf("  %-58s %12llu %s %10llu calls %8.2f s%s\n", tally->name().c_str(),
                    static_cast<unsigned long long>(tally->count()), counted, static_cast<unsigned long long>(tally->calls()),
                    tally->seconds(), tally->failed() ? "  FAILED" : "");
        count += tally->count();
        calls += tally->calls();
        busy += tally->seconds();
        passed = passed && !tally->failed();
    }
    for (const Tally* tally : tallies)
        if (tally->failed())
            std::printf("%s FAILED: %s\n", tally->name().c_str(), tally->failure().c_str());
    std::printf("sweep %s: %s, %zu implementations, %llu %s in %llu calls, %.1f s on %u workers (%.1f s of theirs in the "
                "implementations and their checks)\n",
                part, passed ? "passed" : "FAILED", tallies.size(), static_cast<unsigned long long>(count), counted,
                static_cast<unsigned long long>(calls), seconds, workers, busy);
    std::fflush(stdout);
    return passed;
}

} // namespace zevra::sweeps

int main(int argc, char** argv)
{
    using namespace zevra::sweeps;
    const std::string part = argc > 1 ? argv[1] : "";
    const uint64_t count = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 0;
    const unsigned workers = workerCount();
    bool passed;
    if (part == "math")
        passed = sweepMath(count ? count : 100'000'000, workers);
    else if (part == "elementwise")
        passed = sweepElementwise(count ? count : 10'000'000, workers);
    else if (part == "reductions")
        passed = sweepReductions(count ? count : 10'000'000, workers);
    else {
        std::fprintf(stderr, "usage: %s math|elementwise|reductions [count]\n", argv[0]);
        return 2;
    }
    return passed ? 0 : 1;
}
