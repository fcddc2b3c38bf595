// SPDX-License-Identifier: BSD-3-Clause
// The Windows x64 calling convention in every implementation this machine runs: RBX, RBP, RDI,
// RSI, R12 to R15 and XMM6 to XMM15 (all 128 bits) are the caller's, and a function that uses them
// must give them back. The compiler saves what it uses; this checks it, row by row, with outputs
// that stream and outputs that do not, through a caller written in assembly that fills the
// registers with known bits before the call and reads them after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/streaming.h"
#include "library/dispatch_tables.h"
#include "library/implementations.h"
#include "measure/implementations.h"

namespace {

// The registers the callee must preserve, as the caller below stores and loads them.
struct Preserved {
    uint64_t general[8]; // RBX, RBP, RDI, RSI, R12, R13, R14, R15
    uint8_t vector[10][16]; // XMM6 to XMM15
};
static_assert(sizeof(Preserved) == 224);

} // namespace

// callWithKnownRegisters(function, arguments, known, after): calls function with the five
// arguments (the first four in RCX, RDX, R8 and R9, the fifth on the stack, above the 32 bytes of
// home space the caller owes it), the preserved registers holding `known`, and stores them into
// `after` when it returns; returns what the function returned in EAX.
extern "C" uint32_t callWithKnownRegisters(const void* function, const uint64_t* arguments, const Preserved* known,
                                           Preserved* after);

// Its frame: the eight general registers pushed, then 232 bytes (which leave RSP 16-byte aligned
// at the call): home space at 0, the fifth argument at 32, `after` at 40, XMM6 to XMM15 at 56.
asm(R"(
    .text
    .globl callWithKnownRegisters
    .def callWithKnownRegisters; .scl 2; .type 32; .endef
    .seh_proc callWithKnownRegisters
callWithKnownRegisters:
    push %rbx
    .seh_pushreg %rbx
    push %rbp
    .seh_pushreg %rbp
    push %rdi
    .seh_pushreg %rdi
    push %rsi
    .seh_pushreg %rsi
    push %r12
    .seh_pushreg %r12
    push %r13
    .seh_pushreg %r13
    push %r14
    .seh_pushreg %r14
    push %r15
    .seh_pushreg %r15
    sub $232, %rsp
    .seh_stackalloc 232
    movups %xmm6, 56(%rsp)
    .seh_savexmm %xmm6, 56
    movups %xmm7, 72(%rsp)
    .seh_savexmm %xmm7, 72
    movups %xmm8, 88(%rsp)
    .seh_savexmm %xmm8, 88
    movups %xmm9, 104(%rsp)
    .seh_savexmm %xmm9, 104
    movups %xmm10, 120(%rsp)
    .seh_savexmm %xmm10, 120
    movups %xmm11, 136(%rsp)
    .seh_savexmm %xmm11, 136
    movups %xmm12, 152(%rsp)
    .seh_savexmm %xmm12, 152
    movups %xmm13, 168(%rsp)
    .seh_savexmm %xmm13, 168
    movups %xmm14, 184(%rsp)
    .seh_savexmm %xmm14, 184
    movups %xmm15, 200(%rsp)
    .seh_savexmm %xmm15, 200
    .seh_endprologue
    mov %r9, 40(%rsp)
    mov %rcx, %rax
    mov 32(%rdx), %r10
    mov %r10, 32(%rsp)
    mov 0(%r8), %rbx
    mov 8(%r8), %rbp
    mov 16(%r8), %rdi
    mov 24(%r8), %rsi
    mov 32(%r8), %r12
    mov 40(%r8), %r13
    mov 48(%r8), %r14
    mov 56(%r8), %r15
    movups 64(%r8), %xmm6
    movups 80(%r8), %xmm7
    movups 96(%r8), %xmm8
    movups 112(%r8), %xmm9
    movups 128(%r8), %xmm10
    movups 144(%r8), %xmm11
    movups 160(%r8), %xmm12
    movups 176(%r8), %xmm13
    movups 192(%r8), %xmm14
    movups 208(%r8), %xmm15
    mov 16(%rdx), %r8
    mov 24(%rdx), %r9
    mov 0(%rdx), %rcx
    mov 8(%rdx), %rdx
    call *%rax
    mov 40(%rsp), %r10
    mov %rbx, 0(%r10)
    mov %rbp, 8(%r10)
    mov %rdi, 16(%r10)
    mov %rsi, 24(%r10)
    mov %r12, 32(%r10)
    mov %r13, 40(%r10)
    mov %r14, 48(%r10)
    mov %r15, 56(%r10)
    movups %xmm6, 64(%r10)
    movups %xmm7, 80(%r10)
    movups %xmm8, 96(%r10)
    movups %xmm9, 112(%r10)
    movups %xmm10, 128(%r10)
    movups %xmm11, 144(%r10)
    movups %xmm12, 160(%r10)
    movups %xmm13, 176(%r10)
    movups %xmm14, 192(%r10)
    movups %xmm15, 208(%r10)
    movups 56(%rsp), %xmm6
    movups 72(%rsp), %xmm7
    movups 88(%rsp), %xmm8
    movups 104(%rsp), %xmm9
    movups 120(%rsp), %xmm10
    movups 136(%rsp), %xmm11
    movups 152(%rsp), %xmm12
    movups 168(%rsp), %xmm13
    movups 184(%rsp), %xmm14
    movups 200(%rsp), %xmm15
    add $232, %rsp
    pop %r15
    pop %r14
    pop %r13
    pop %r12
    pop %rsi
    pop %rdi
    pop %rbp
    pop %rbx
    ret
    .seh_endproc
)");

namespace {

std::string registerName(std::size_t index)
{
    static const char* const general[] = {"RBX", "RBP", "RDI", "RSI", "R12", "R13", "R14", "R15"};
    return index < 8 ? general[index] : "XMM" + std::to_string(index - 2);
}

// Arrays for any export: 64-byte aligned, each element's bytes 0x3F, which every element type
// reads as a moderate value (0.75 as float, 4.8e-4 as double, positive integers).
struct Arrays {
    static constexpr std::size_t bytes = 8 * 4099 + 64;
    std::vector<unsigned char> storage[4];
    Arrays()
    {
        for (std::vector<unsigned char>& array : storage)
            array.assign(bytes + 64, 0x3F);
    }
    uint64_t at(std::size_t k)
    {
        return (reinterpret_cast<uintptr_t>(storage[k].data()) + 63) & ~uintptr_t(63);
    }
};

// The number of arguments of a computational export: its arrays, then the length.
template <class... Arguments>
constexpr std::size_t argumentCount(zevStatus (*)(Arguments...))
{
    return sizeof...(Arguments);
}

// What a function leaves changed of the registers it must preserve, and any status but
// zevStatusOk, at lengths through its blocks: a line for each.
template <class Function>
std::vector<std::string> unpreserved(const char* exportName, const std::string& row, Function* function)
{
    Preserved known;
    for (std::size_t i = 0; i < 8; ++i)
        known.general[i] = 0x0123456789ABCDEFu * (i + 1) ^ 0xA5A5A5A5A5A5A5A5u;
    for (std::size_t i = 0; i < 10; ++i)
        for (std::size_t b = 0; b < 16; ++b)
            known.vector[i][b] = uint8_t(0x11 * (i + 1) + 7 * b);
    Arrays arrays;
    constexpr std::size_t pointers = argumentCount(static_cast<Function*>(nullptr)) - 1;
    std::vector<std::string> found;
    for (const uint64_t length : {0u, 1u, 37u, 1000u, 4099u}) {
        uint64_t arguments[5] = {};
        for (std::size_t k = 0; k < pointers; ++k)
            arguments[k] = arrays.at(k);
        arguments[pointers] = length;
        Preserved after;
        std::memset(&after, 0, sizeof after);
        const uint32_t status = callWithKnownRegisters(reinterpret_cast<const void*>(function), arguments, &known, &after);
        const std::string call = std::string(exportName) + ", " + row + ", length " + std::to_string(length) + ": ";
        if (status != zevStatusOk)
            found.push_back(call + "status " + std::to_string(status));
        for (std::size_t r = 0; r < 18; ++r) {
            const void* was = r < 8 ? static_cast<const void*>(&known.general[r]) : known.vector[r - 8];
            const void* is = r < 8 ? static_cast<const void*>(&after.general[r]) : after.vector[r - 8];
            if (std::memcmp(was, is, r < 8 ? 8 : 16) != 0)
                found.push_back(call + registerName(r) + " not preserved");
        }
    }
    return found;
}

void expectEveryRowPreserves()
{
    std::size_t rows = 0;
    std::vector<std::string> found;
#define ZEVRA_CHECK(exportName, ...)                                                                 \
    for (const auto& row : zevra::measure::runnableImplementationsOf(                                \
             zevra::tables::exportName, static_cast<decltype(&::exportName)>(nullptr))) {           \
        ++rows;                                                                                      \
        for (const std::string& line : unpreserved(#exportName, row.name, row.function))           \
            found.push_back(line);                                                                   \
    }
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_CHECK)
#undef ZEVRA_CHECK
    EXPECT_GE(rows, zevra::computationalExportCount);
    for (const std::string& line : found)
        ADD_FAILURE() << line;
}

TEST(WindowsCallingConvention, EveryRowPreservesTheCallersRegisters)
{
    expectEveryRowPreserves();
}

TEST(WindowsCallingConvention, EveryRowPreservesTheCallersRegistersWhereItsOutputsStream)
{
    const zevSize threshold = zevra::streamingThreshold;
    zevra::streamingThreshold = 0;
    expectEveryRowPreserves();
    zevra::streamingThreshold = threshold;
}

// The check sees a function that clobbers a preserved register, and nothing else of it.
extern "C" zevStatus clobberXmm9(const zev64f*, zev64f*, zevSize);
asm(R"(
    .text
    .globl clobberXmm9
    .def clobberXmm9; .scl 2; .type 32; .endef
clobberXmm9:
    xorps %xmm9, %xmm9
    xor %eax, %eax
    ret
)");

TEST(WindowsCallingConvention, TheCheckSeesAClobberedRegister)
{
    const std::vector<std::string> found = unpreserved("clobberXmm9", "a clobbering function", clobberXmm9);
    ASSERT_EQ(found.size(), 5u);
    for (const std::string& line : found)
        EXPECT_TRUE(line.ends_with("XMM9 not preserved")) << line;
}

} // namespace
