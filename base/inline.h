// Always inlined. Kernels built for other instruction sets include the helpers marked so: an
// out-of-line copy compiled with, say, AVX could otherwise be merged by the linker into code that
// must run without it.
//
// That holds for every function a kernel calls, in every build type: an unoptimised build inlines
// nothing but these, so even a call of std::bit_cast, std::min or a constexpr helper leaves a
// weak copy in each kernel object. Kernel code calls only functions marked so (or the compiler's
// builtins) and functions of its own object with internal linkage.
#pragma once

#define ZEVRA_ALWAYS_INLINE [[gnu::always_inline]] inline

namespace zevra {

// std::bit_cast, which is an ordinary inline function.
template <class To, class From>
ZEVRA_ALWAYS_INLINE constexpr To bitCast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}

} // namespace zevra

// Loops over the registers of a block are unrolled completely and early, so that arrays of
// registers become registers: unrolled late, GCC keeps them in stack memory.
#define ZEVRA_EACH_REGISTER _Pragma("GCC unroll 16")
