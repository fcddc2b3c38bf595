// SPDX-License-Identifier: BSD-3-Clause
// The workers, the reports and the batches of calls that the three sweeps share.
#include "tests/sweeps/sweep.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace zevra::sweeps {

// Batches::run splits the calls of every row into numbered units, runUnits hands these to threads
// through one shared counter, and report prints the tallies once the threads have joined. A unit's
// number alone fixes its row, batch and seed, so it does not matter which thread takes it. The
// threads read the rows without a lock: add them all before run.
unsigned workerCount()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    const unsigned processors = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0, and with no workers runUnits would run nothing and report
    // could still pass.
    return processors ? processors : 1;
}

double runUnits(std::size_t units, unsigned workers, void (*work)(std::size_t unit, void* context), void* context)
{
    const auto start = std::chrono::steady_clock::now();
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned w = 0; w < workers; ++w)
        threads.emplace_back([&] {
            // The atomic increment gives each number to one thread. Every thread takes one number
            // too many before it stops: 3 units on 2 workers leave the counter at 5.
            for (std::size_t unit; (unit = next++) < units;)
                work(unit, context);
        });
    // The threads hold references to this function's locals, and the tallies are final only after
    // the joins.
    for (std::thread& thread : threads)
        thread.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

PoolMemory& poolMemoryOfThisWorker()
{
    // Built at a thread's first call and freed when it ends; Pools objects alive together on one
    // thread share these bytes.
    thread_local PoolMemory memory;
    return memory;
}

std::string format(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char text[1024];
    // Cuts longer text to 1023 characters and the terminating null.
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    return text;
}

void announce(const char* part, const std::string& what, unsigned workers, const Findings& findings)
{
    std::printf("sweep %s: %s, %u workers\n", part, what.c_str(), workers);
    for (const std::string& row : findings.skipped)
        std::printf("  not run here (this machine lacks its features): %s\n", row.c_str());
    std::fflush(stdout);
}

bool report(const char* part, const std::vector<const Tally*>& tallies, const char* counted, double seconds, unsigned workers,
            const Findings& findings)
{
    uint64_t count = 0, calls = 0;
    double busy = 0;
    // A problem fails the sweep even if every tally passed.
    bool passed = findings.problems.empty();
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
    for (const std::string& problem : findings.problems)
        std::printf("sweep %s FAILED: %s\n", part, problem.c_str());
    std::printf("sweep %s: %s, %zu implementations, %llu %s in %llu calls, %.1f s on %u workers (%.1f s of processor time in "
                "the implementations and their checks)\n",
                part, passed ? "passed" : "FAILED", tallies.size(), static_cast<unsigned long long>(count), counted,
                static_cast<unsigned long long>(calls), seconds, workers, busy);
    std::fflush(stdout);
    return passed;
}

bool Batches::run(const char* part, const std::string& what, const char* counted, unsigned workers)
{
    announce(part, what, workers, findings);
    // Rounds up: 10 calls in units of 4 make 3 units.
    const std::size_t unitsEach = std::size_t((callsEach_ + callsPerUnit_ - 1) / callsPerUnit_);
    const double seconds = runUnits(unitsEach * rows_.size(), workers, *this);
    std::vector<const Tally*> tallies;
    for (const Row& row : rows_)
        tallies.push_back(row.tally.get());
    return report(part, tallies, counted, seconds, workers, findings);
}

void Batches::operator()(std::size_t unit)
{
    // With 3 rows, unit 7 is batch 2 of row 1.
    const std::size_t r = unit % rows_.size(), batch = unit / rows_.size();
    Row& row = rows_[r];
    // Batches of this row already running on other threads still finish and add to its tally.
    if (row.tally->failed())
        return;
    // The last batch takes what is left: 10 - 2 * 4 = 2 calls.
    const uint64_t calls = std::min<uint64_t>(callsPerUnit_, callsEach_ - batch * callsPerUnit_);
    // Several threads may call one row's sweep at once. The seed depends on the row's index, so
    // reordering the rows changes their calls.
    row.sweep(seedOf(salt_, r, batch), calls, *row.tally);
}

} // namespace zevra::sweeps
