// SPDX-License-Identifier: BSD-3-Clause
// The exported entry points of the computational functions: each is one instruction,
// `jmp *slot(%rip)` (behind an endbr64 in a build for indirect-branch tracking, below). No
// argument is looked at or moved and nothing is called: the implementation in the slot receives
// the caller's registers and returns straight to the caller.
//
// They are written as assembly because compilers do not promise a tail call through memory
// (clang, for one, loads the slot into a register first when there is more than one argument).
// The slots are the members of zevra::slots in the order of the export list, so the entry
// point of the n-th export jumps through the 8-byte word at offset 8n.
//
// Built with -fcf-protection (as some distributions build everything), the compiler marks this
// object as fit for indirect-branch tracking, and under that tracking an indirect jump or call
// may only land on an endbr64. The entry points are reached through exactly such branches (the
// PLT's jump, a function pointer), so they then begin with one; the compiler says so by setting
// bit 0 of __CET__. Without it they remain the one jump.
#include <cstddef>

#include "library/slots.h"

namespace zevra {
namespace {

constexpr bool slotsFollowTheExportList()
{
    std::size_t expected = 0;
#define ZEVRA_CHECK_OFFSET(name, ...)                         \
    if (offsetof(Slots, name) != expected)               \
        return false;                                    \
    expected += sizeof(void*);
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_CHECK_OFFSET)
#undef ZEVRA_CHECK_OFFSET
    return expected == sizeof(Slots);
}
static_assert(slotsFollowTheExportList());

} // namespace
} // namespace zevra

#if defined(__CET__) && (__CET__ & 1)
#define ZEVRA_BRANCH_TARGET "    endbr64\n"
#else
#define ZEVRA_BRANCH_TARGET ""
#endif

// What the object format says of a function. ELF: its type and size, and call-frame information
// for the debuggers and unwinders. COFF (Windows): a symbol of storage class external (2) and type
// function (0x20); a function that neither moves the stack pointer nor saves a register is a leaf
// to Windows' unwinder, which needs no unwind data for it. COFF's assembler has no section stack:
// the entry points go to .text there, and the compiler emits nothing after them in this file.
#if defined(__ELF__)
#define ZEVRA_CODE_BEGIN ".pushsection .text\n"
#define ZEVRA_CODE_END ".popsection\n"
#define ZEVRA_FUNCTION_BEGIN(name) ".type " #name ", @function\n"
#define ZEVRA_FUNCTION_FRAME_BEGIN ".cfi_startproc\n"
#define ZEVRA_FUNCTION_FRAME_END ".cfi_endproc\n"
#define ZEVRA_FUNCTION_END(name) ".size " #name ", . - " #name "\n"
#elif defined(_WIN32)
#define ZEVRA_CODE_BEGIN ".text\n"
#define ZEVRA_CODE_END ""
#define ZEVRA_FUNCTION_BEGIN(name) ".def " #name "\n.scl 2\n.type 32\n.endef\n"
#define ZEVRA_FUNCTION_FRAME_BEGIN ""
#define ZEVRA_FUNCTION_FRAME_END ""
#define ZEVRA_FUNCTION_END(name) ""
#else
#error "the entry points know ELF and COFF (Windows) objects only"
#endif

#define ZEVRA_ENTRY_POINT(name, ...)                                \
    ".globl " #name "\n"                                       \
    ZEVRA_FUNCTION_BEGIN(name)                                 \
    ".p2align 4\n" #name ":\n"                                 \
    ZEVRA_FUNCTION_FRAME_BEGIN                                 \
    ZEVRA_BRANCH_TARGET                                        \
    "    jmp *(zevra_slots + zevra_slot_offset)(%rip)\n"       \
    ZEVRA_FUNCTION_FRAME_END                                   \
    ZEVRA_FUNCTION_END(name)                                   \
    ".set zevra_slot_offset, zevra_slot_offset + 8\n"

asm(ZEVRA_CODE_BEGIN
    ".set zevra_slot_offset, 0\n"
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_ENTRY_POINT)
    ZEVRA_CODE_END);
