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

#define ZEVRA_ENTRY_POINT(name, ...)                                \
    ".globl " #name "\n"                                       \
    ".type " #name ", @function\n"                             \
    ".p2align 4\n" #name ":\n"                                 \
    ".cfi_startproc\n"                                         \
    ZEVRA_BRANCH_TARGET                                        \
    "    jmp *(zevra_slots + zevra_slot_offset)(%rip)\n"       \
    ".cfi_endproc\n"                                           \
    ".size " #name ", . - " #name "\n"                         \
    ".set zevra_slot_offset, zevra_slot_offset + 8\n"

asm(".pushsection .text\n"
    ".set zevra_slot_offset, 0\n"
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_ENTRY_POINT)
    ".popsection\n");
