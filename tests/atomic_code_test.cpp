// SPDX-License-Identifier: BSD-3-Clause
// The code each atomic export compiles to in libzevra.so, as objdump shows it.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/atomic_orders.h"
#include "tests/support/command.h"
#include "tests/support/pattern.h"

namespace {
using zevra::test::Pattern;

class AtomicCode : public ::testing::TestWithParam<zevra::test::AtomicOrder> {};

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
TEST_P(AtomicCode, CompilesToOneLockedInstructionAndNoFence)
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

INSTANTIATE_TEST_SUITE_P(Orders, AtomicCode, ::testing::ValuesIn(zevra::test::atomicOrders), zevra::test::orderName);

} // namespace
