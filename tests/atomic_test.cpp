// Swap and compare-and-swap on one thread: results, argument checks and their order, and the
// code each export compiles to. atomic_threads_test.cpp has them under contention.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/atomic_orders.h"
#include "tests/support/command.h"
#include "tests/support/pattern.h"
#include "zevra.h"

namespace {
using zevra::test::AtomicOrder;
using zevra::test::Pattern;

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

std::string run(const std::string& command)
{
    return zevra::test::commandOutput(command);
}

// The code of an export. A build for size merges the identical variants of an operation: one of
// them holds the code, the others are a jump to it, which is followed here.
std::string codeOf(const std::string& name)
{
    const auto disassembly = [](const std::string& function) {
        return run("objdump -d --no-show-raw-insn --disassemble=" + function + " " ZEVRA_SHARED_LIBRARY_PATH);
    };
    const std::string code = disassembly(name);
    const Pattern instruction(R"(\n\s+[0-9a-f]+:\t)"), jump(R"(:\tjmp\s+[0-9a-f]+ <(zevAtomic_\w+)>)");
    const std::string operation = name.substr(0, name.find('_', std::string("zevAtomic_").size()) + 1);
    if (instruction.count(code) == 1)
        if (const auto match = jump.search(code); match && (*match)[1].starts_with(operation) && (*match)[1] != name)
            return disassembly((*match)[1]);
    return code;
}

// Every export is one locked instruction on the word (XCHG locks implicitly) with no fence
// around it. Padding (xchg %ax,%ax) has no memory operand and does not count.
TEST_P(Atomic, CompilesToOneLockedInstructionAndNoFence)
{
    const Pattern exchange(R"(\bxchg\s+%\w+,\(%\w+\))"), compareExchange(R"(\block cmpxchg\s+%\w+,\(%\w+\))");
    const Pattern anyLock(R"(\block\b)"), fence(R"(\b[lms]fence\b)");
    const std::string order = GetParam().name;
    for (const std::string& name : {"zevAtomic_Swap_" + order + "_S32uS32u_S32u", "zevAtomic_CompareAndSwap_" + order + "_S32uS32uS32u"}) {
        const std::string code = codeOf(name);
        ASSERT_NE(code.find(">:"), std::string::npos) << name << "\n" << code;
        const bool isSwap = name.find("_Swap_") != std::string::npos;
        EXPECT_EQ(exchange.count(code), isSwap ? 1 : 0) << code;
        EXPECT_EQ(compareExchange.count(code), isSwap ? 0 : 1) << code;
        EXPECT_EQ(anyLock.count(code), isSwap ? 0 : 1) << code;
        EXPECT_EQ(fence.count(code), 0) << code;
    }
}

} // namespace
