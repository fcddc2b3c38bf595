// SPDX-License-Identifier: BSD-3-Clause
// Always inlined: every function the kernels call, down to the loads of single elements. Their
// code at -O3 depends on it: inlined late, by the ordinary inliner, even the four helpers of
// base/memory.h change the order of the Nehalem kernels' scalar steps.
//
// Which code may be shared between files built for different instruction sets is not this
// macro's concern: everything inline that such files share lives in the namespace of the files'
// instruction sets (base/target.h), so an out-of-line copy, which an unoptimised build leaves of
// any function the compiler does not inline, is only ever shared with code built like it. The
// standard library's inline functions have no such namespace: kernel code calls none of them,
// only the compiler's builtins, its own code and that of base/, simd/, core/ and math/.
#pragma once

#include "base/target.h"

#define ZEVRA_ALWAYS_INLINE [[gnu::always_inline]] inline

namespace zevra::inline ZEVRA_TARGET {

// std::bit_cast, which is an ordinary inline function of the standard library.
template <class To, class From>
ZEVRA_ALWAYS_INLINE constexpr To bitCast(const From& from) noexcept
{
    static_assert(sizeof(To) == sizeof(From));
    return __builtin_bit_cast(To, from);
}

} // namespace zevra::inline ZEVRA_TARGET

// Loops over the registers of a block are unrolled completely and early, so that arrays of
// registers become registers: unrolled late, GCC keeps them in stack memory.
#define ZEVRA_EACH_REGISTER _Pragma("GCC unroll 16")
