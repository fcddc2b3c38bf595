// SPDX-License-Identifier: BSD-3-Clause
// zevLibrary_Init from several threads at once, while other threads compute and query: a process
// of its own, so that the first initialisation is one of the concurrent ones.
//
// Every answer a worker gets must be either what the library answers before initialisation or
// what it answers after it, and every name either not built yet or complete; no computation may
// go wrong, and nothing may crash. The threads
// start together and run for a bounded time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cpu/processor_info.h"
#include "cpu/processor_reader.h"
#include "library/implementations.h"
#include "library/lifecycle.h"
#include "zevra.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto runTime = std::chrono::milliseconds(400);
constexpr std::size_t length = 67; // a block and a tail for every kernel

// What the queries answer, before identification and after it.
struct Answers {
    zevCpuVendor vendor;
    zevCpuMicroarchitecture microarchitecture;
    zev64u isa, simd, system;
    zev32u logicalCores, level1Data;
    std::string modelName, fullName; // empty: no name built yet

    bool operator==(const Answers&) const = default;

    // Whether every field is one of the two: while the first initialisation stores the fields
    // one by one, a round of queries may see some of them already and others not yet.
    bool fieldByFieldOneOf(const Answers& a, const Answers& b) const
    {
        const auto either = [](const auto& x, const auto& p, const auto& q) { return x == p || x == q; };
        return either(vendor, a.vendor, b.vendor) && either(microarchitecture, a.microarchitecture, b.microarchitecture) &&
               either(isa, a.isa, b.isa) && either(simd, a.simd, b.simd) && either(system, a.system, b.system) &&
               either(logicalCores, a.logicalCores, b.logicalCores) && either(level1Data, a.level1Data, b.level1Data) &&
               either(modelName, a.modelName, b.modelName) && either(fullName, a.fullName, b.fullName);
    }
};

Answers answersOf(const zevra::ProcessorInfo& info)
{
    return {info.vendor,
            info.microarchitecture,
            info.isaFeatures,
            info.simdFeatures,
            info.systemFeatures,
            info.logicalCoresCount,
            info.caches.level1Data.size,
            std::string(info.modelName.text ? info.modelName.text : "", info.modelName.length),
            std::string(info.fullName.text ? info.fullName.text : "", info.fullName.length)};
}

std::string name(zevEnumeration which)
{
    char text[256];
    zevSize size = sizeof text;
    const zevStatus status = zevLibrary_GetString(which, 0, text, &size);
    if (status == zevStatusInvalidArgument)
        return {};
    EXPECT_EQ(status, zevStatusOk);
    return std::string(text, size);
}

Answers queried()
{
    Answers a{};
    EXPECT_EQ(zevLibrary_GetCpuVendor(&a.vendor), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuMicroarchitecture(&a.microarchitecture), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuIsaFeatures(&a.isa), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuSimdFeatures(&a.simd), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuSystemFeatures(&a.system), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetLogicalCoresCount(&a.logicalCores), zevStatusOk);
    EXPECT_EQ(zevLibrary_GetCpuDataCacheSize(1, &a.level1Data), zevStatusOk);
    a.modelName = name(zevEnumerationCpuModelName);
    a.fullName = name(zevEnumerationCpuFullName);
    return a;
}

// Inputs and the results every implementation of these exports gives for them.
struct Work {
    std::vector<zev32f> x32f, y32f, sum32f;
    std::vector<zev16u> x16u, y16u;
    std::vector<zev32u> product32u;
    std::vector<zev64s> x64s, negated64s;

    Work() : x32f(length), y32f(length), sum32f(length), x16u(length), y16u(length), product32u(length),
             x64s(length), negated64s(length)
    {
        std::mt19937_64 random(5);
        for (std::size_t i = 0; i < length; ++i) {
            x32f[i] = float(random() % 100000) / 64;
            y32f[i] = float(random() % 100000) / 32;
            x16u[i] = zev16u(random());
            y16u[i] = zev16u(random());
            x64s[i] = zev64s(random());
        }
        zevra::portable::zevCore_Add_V32fV32f_V32f(x32f.data(), y32f.data(), sum32f.data(), length);
        zevra::portable::zevCore_Multiply_V16uV16u_V32u(x16u.data(), y16u.data(), product32u.data(), length);
        zevra::portable::zevCore_Negate_V64s_V64s(x64s.data(), negated64s.data(), length);
    }

    // One round through the exports; false if any result differs.
    bool run() const
    {
        std::vector<zev32f> sum(length);
        std::vector<zev32u> product(length);
        std::vector<zev64s> negated(length);
        return zevCore_Add_V32fV32f_V32f(x32f.data(), y32f.data(), sum.data(), length) == zevStatusOk &&
               zevCore_Multiply_V16uV16u_V32u(x16u.data(), y16u.data(), product.data(), length) == zevStatusOk &&
               zevCore_Negate_V64s_V64s(x64s.data(), negated.data(), length) == zevStatusOk &&
               std::memcmp(sum.data(), sum32f.data(), length * sizeof(zev32f)) == 0 && product == product32u &&
               negated == negated64s;
    }
};

TEST(ConcurrentInit, ThreadsThatInitialiseAtOnceNeverDisturbThoseThatComputeAndQuery)
{
    // Both descriptions are made apart from the library's own state.
    const Answers before = answersOf(zevra::unidentifiedProcessor());
    zevra::ProcessorInfo identified = zevra::unidentifiedProcessor();
    zevra::describeProcessor(zevra::runningProcessor(), identified);
    const Answers after = answersOf(identified);
    ASSERT_EQ(queried(), before) << "the library must not have been initialised in this process yet";

    const Work work;
    const unsigned initialisers = 3, workers = std::max(4u, std::thread::hardware_concurrency() / 2);
    std::atomic<unsigned> ready{0};
    std::atomic<bool> stop{false};
    std::atomic<long> inits{0}, rounds{0}, wrongResults{0}, wrongAnswers{0};

    const auto start = [&] {
        ready.fetch_add(1);
        while (ready.load() < initialisers + workers)
            std::this_thread::yield();
    };
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < initialisers; ++i)
        threads.emplace_back([&] {
            start();
            while (!stop.load(std::memory_order_relaxed)) {
                if (zevLibrary_Init() != zevStatusOk)
                    wrongAnswers.fetch_add(1);
                inits.fetch_add(1, std::memory_order_relaxed);
            }
        });
    for (unsigned i = 0; i < workers; ++i)
        threads.emplace_back([&] {
            start();
            while (!stop.load(std::memory_order_relaxed)) {
                if (!work.run())
                    wrongResults.fetch_add(1);
                if (!queried().fieldByFieldOneOf(before, after))
                    wrongAnswers.fetch_add(1);
                rounds.fetch_add(1, std::memory_order_relaxed);
            }
        });
    while (ready.load() < initialisers + workers)
        std::this_thread::yield();
    std::this_thread::sleep_for(runTime);
    stop.store(true);
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(wrongResults.load(), 0) << "of " << rounds.load() << " rounds";
    EXPECT_EQ(wrongAnswers.load(), 0) << "of " << rounds.load() << " rounds";
    EXPECT_GT(inits.load(), initialisers);
    EXPECT_GT(rounds.load(), workers);
    EXPECT_EQ(queried(), after);
    EXPECT_TRUE(work.run());
    std::printf("%ld initialisations beside %ld rounds of computing and querying\n", inits.load(), rounds.load());
}

} // namespace
