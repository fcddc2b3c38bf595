// SPDX-License-Identifier: BSD-3-Clause
// Swap and compare-and-swap on one thread: results, argument checks and their order.
// atomic_threads_test.cpp has them under contention, atomic_code_test.cpp the code each export
// compiles to.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/atomic_orders.h"
#include "zevra.h"

namespace {
using zevra::test::AtomicOrder;

// Memory around the word and oldValue, so that a misaligned pointer still points into it and any
// write through either shows up as a changed byte.
struct Memory {
    alignas(8) unsigned char word[12];
    alignas(8) unsigned char old[12];

    Memory()
    {
        std::memset(word, 0x11, sizeof word);
        std::memset(old, 0x22, sizeof old);
    }
    volatile zev32u* wordAt(int offset) { return reinterpret_cast<volatile zev32u*>(word + offset); }
    zev32u* oldAt(int offset) { return reinterpret_cast<zev32u*>(old + offset); }
    bool untouched() const
    {
        for (const unsigned char byte : word)
            if (byte != 0x11)
                return false;
        for (const unsigned char byte : old)
            if (byte != 0x22)
                return false;
        return true;
    }
};

constexpr int null = -1;
constexpr zev32u filler = 0x11111111u; // what the Memory word holds at any offset

class Atomic : public ::testing::TestWithParam<AtomicOrder> {};

TEST_P(Atomic, SwapStoresTheNewValueAndHandsBackTheOld)
{
    volatile zev32u word = 5;
    zev32u old = 0;
    EXPECT_EQ(GetParam().swap(&word, 7, &old), zevStatusOk);
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(old, 5u);

    EXPECT_EQ(GetParam().swap(&word, 0xFFFFFFFFu, &old), zevStatusOk);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(old, 7u);
    EXPECT_EQ(GetParam().swap(&word, 0xFFFFFFFFu, &old), zevStatusOk);
    EXPECT_EQ(word, 0xFFFFFFFFu);
    EXPECT_EQ(old, 0xFFFFFFFFu);
}

TEST_P(Atomic, SwapChecksPointerByPointerAndWritesNothingOnFailure)
{
    // Offsets into Memory; null stands for a null pointer.
    const struct {
        int value, old;
        zevStatus expected;
    } cases[] = {
        {null, 0, zevStatusNullPointer},
        {null, null, zevStatusNullPointer},
        {null, 2, zevStatusNullPointer},       // value's null check before oldValue's checks
        {1, 0, zevStatusMisalignedPointer},
        {2, 0, zevStatusMisalignedPointer},
        {3, 0, zevStatusMisalignedPointer},
        {2, null, zevStatusMisalignedPointer}, // value's alignment before oldValue's null check
        {0, null, zevStatusNullPointer},
        {4, null, zevStatusNullPointer},
        {0, 1, zevStatusMisalignedPointer},
        {0, 2, zevStatusMisalignedPointer},
        {4, 6, zevStatusMisalignedPointer},
    };
    for (const auto& c : cases) {
        Memory memory;
        volatile zev32u* value = c.value == null ? nullptr : memory.wordAt(c.value);
        zev32u* old = c.old == null ? nullptr : memory.oldAt(c.old);
        EXPECT_EQ(GetParam().swap(value, 9, old), c.expected) << "value at " << c.value << ", oldValue at " << c.old;
        EXPECT_TRUE(memory.untouched()) << "value at " << c.value << ", oldValue at " << c.old;
    }
}

TEST_P(Atomic, CompareAndSwapReplacesOnlyAMatchingWord)
{
    volatile zev32u word = 5;
    EXPECT_EQ(GetParam().compareAndSwap(&word, 7, 4), zevStatusInvalidState);
    EXPECT_EQ(word, 5u);
    EXPECT_EQ(GetParam().compareAndSwap(&word, 7, 5), zevStatusOk);
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(GetParam().compareAndSwap(&word, 8, 5), zevStatusInvalidState);
    EXPECT_EQ(word, 7u);
    // Expected and new value equal: a match that leaves the word as it was.
    EXPECT_EQ(GetParam().compareAndSwap(&word, 7, 7), zevStatusOk);
    EXPECT_EQ(word, 7u);
    // The whole word is compared, not its low bytes.
    word = 0x80000001u;
    EXPECT_EQ(GetParam().compareAndSwap(&word, 2, 1), zevStatusInvalidState);
    EXPECT_EQ(word, 0x80000001u);
}

TEST_P(Atomic, CompareAndSwapChecksItsPointerAndWritesNothingOnFailure)
{
    for (const int offset : {null, 1, 2, 3, 6}) {
        Memory memory;
        volatile zev32u* value = offset == null ? nullptr : memory.wordAt(offset);
        // The expected value matches what lies at the misaligned address: only the check stops it.
        EXPECT_EQ(GetParam().compareAndSwap(value, 9, filler), offset == null ? zevStatusNullPointer : zevStatusMisalignedPointer)
            << "value at " << offset;
        EXPECT_TRUE(memory.untouched()) << "value at " << offset;
    }
    Memory memory;
    EXPECT_EQ(GetParam().compareAndSwap(memory.wordAt(4), 9, filler), zevStatusOk);
    EXPECT_FALSE(memory.untouched());
}

INSTANTIATE_TEST_SUITE_P(Orders, Atomic, ::testing::ValuesIn(zevra::test::atomicOrders), zevra::test::orderName);

} // namespace
