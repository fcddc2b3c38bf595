// Always inlined. Kernels built for other instruction sets include the helpers marked so: an
// out-of-line copy compiled with, say, AVX could otherwise be merged by the linker into code that
// must run without it.
#pragma once

#define ZEVRA_ALWAYS_INLINE [[gnu::always_inline]] inline

// Loops over the registers of a block are unrolled completely and early, so that arrays of
// registers become registers: unrolled late, GCC keeps them in stack memory.
#define ZEVRA_EACH_REGISTER _Pragma("GCC unroll 16")
