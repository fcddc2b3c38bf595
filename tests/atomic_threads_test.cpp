// SPDX-License-Identifier: BSD-3-Clause
// Many threads on one shared word: compare-and-swap increments and swap-based spin locks must
// lose no update. This file also builds under ThreadSanitizer (the preset tsan), which
// then checks that the exports synchronise the plain accesses they guard.
#include <gtest/gtest.h>

#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <latch>
#include <thread>
#include <vector>

#include "tests/support/atomic_orders.h"
#include "zevra.h"

namespace {
using zevra::test::AtomicOrder;

// At least one thread per logical processor, and never fewer than four, so that the word is
// really contended.
unsigned threadCount()
{
    return std::max(4u, std::thread::hardware_concurrency());
}

#if defined(__SANITIZE_THREAD__)
constexpr unsigned incrementsPerThread = 2'000; // ThreadSanitizer makes every access far slower
#else
constexpr unsigned incrementsPerThread = 20'000;
#endif

// Starts every thread at once, runs body(thread index) in each and waits for all.
template <class Body>
void runTogether(unsigned threads, Body body)
{
    std::latch start(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            body(t);
        });
    for (std::thread& worker : workers)
        worker.join();
}

// A compare-and-swap loop: load the word, offer the increment, retry on a mismatch. The load is
// the caller's own atomic read of the shared word.
void incrementByCompareAndSwap(const AtomicOrder& order, volatile zev32u* word)
{
    for (;;) {
        const zev32u seen = __atomic_load_n(word, __ATOMIC_RELAXED);
        const zevStatus status = order.compareAndSwap(word, seen + 1, seen);
        if (status == zevStatusOk)
            return;
        ASSERT_EQ(status, zevStatusInvalidState);
    }
}

// A spin lock: swap 1 in until the previous content was 0; swap 0 back to release it, which must
// find the 1 this thread left. A lock that stays taken for 10 seconds is broken (a lost release
// leaves it taken for good): the thread then gives up rather than hang the test.
struct SpinLock {
    volatile zev32u word = 0;

    [[nodiscard]] bool lock(const AtomicOrder& order)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (unsigned spins = 1;; ++spins) {
            zev32u previous = 1;
            if (order.swap(&word, 1, &previous) != zevStatusOk)
                return false;
            if (previous == 0)
                return true;
            _mm_pause();
            if (spins % 1024 == 0 && std::chrono::steady_clock::now() > giveUp)
                return false;
        }
    }
    [[nodiscard]] bool unlock(const AtomicOrder& order)
    {
        zev32u previous = 0;
        return order.swap(&word, 0, &previous) == zevStatusOk && previous == 1;
    }
};

// Increments counter under the lock, taking it with one order's swap and releasing it with
// another's. False after a failure, which the caller's thread stops at.
[[nodiscard]] bool incrementUnderLock(SpinLock& lock, zev32u& counter, const AtomicOrder& taking,
                                      const AtomicOrder& releasing)
{
    if (!lock.lock(taking)) {
        ADD_FAILURE() << "the lock could not be taken";
        return false;
    }
    counter = counter + 1;
    if (!lock.unlock(releasing)) {
        ADD_FAILURE() << "the lock was not held by its holder";
        return false;
    }
    return true;
}

class AtomicUnderContention : public ::testing::TestWithParam<AtomicOrder> {};

TEST_P(AtomicUnderContention, CompareAndSwapIncrementsReachTheExactTotal)
{
    const unsigned threads = threadCount();
    volatile zev32u word = 0;
    runTogether(threads, [&](unsigned) {
        for (unsigned i = 0; i < incrementsPerThread; ++i)
            incrementByCompareAndSwap(GetParam(), &word);
    });
    EXPECT_EQ(word, threads * incrementsPerThread);
}

TEST_P(AtomicUnderContention, SwapSpinLockGuardsPlainIncrements)
{
    const unsigned threads = threadCount();
    SpinLock lock;
    zev32u counter = 0; // ordinary memory: only the lock keeps the increments apart
    runTogether(threads, [&](unsigned) {
        for (unsigned i = 0; i < incrementsPerThread; ++i)
            if (!incrementUnderLock(lock, counter, GetParam(), GetParam()))
                return;
    });
    EXPECT_EQ(counter, threads * incrementsPerThread);
    EXPECT_EQ(lock.word, 0u);
}

INSTANTIATE_TEST_SUITE_P(Orders, AtomicUnderContention, ::testing::ValuesIn(zevra::test::atomicOrders),
                         zevra::test::orderName);

// Every order on the same word at the same time, swaps and compare-and-swaps mixed: each thread
// uses the order of its index, and locks with the swap of the next one.
TEST(AtomicUnderContention, AllOrdersTogetherReachTheExactTotal)
{
    const unsigned threads = threadCount();
    volatile zev32u word = 0;
    SpinLock lock;
    zev32u counter = 0;
    runTogether(threads, [&](unsigned t) {
        const AtomicOrder& mine = zevra::test::atomicOrders[t % 4];
        const AtomicOrder& next = zevra::test::atomicOrders[(t + 1) % 4];
        for (unsigned i = 0; i < incrementsPerThread; ++i) {
            incrementByCompareAndSwap(mine, &word);
            if (!incrementUnderLock(lock, counter, next, mine))
                return;
        }
    });
    EXPECT_EQ(word, threads * incrementsPerThread);
    EXPECT_EQ(counter, threads * incrementsPerThread);
}

} // namespace
