// SPDX-License-Identifier: BSD-3-Clause
// The namespace of the instruction sets a translation unit is built for. Everything inline that
// code built for several instruction sets shares (the lanes types of simd/, the loops of core/,
// the arithmetic of math/, the helpers of base/ they use) lives in it, as an inline namespace:
//
//     namespace zevra::simd::inline ZEVRA_TARGET { ... }
//
// so that zevra::simd::Sse2 names what it always named, while its out-of-line copies (which an
// unoptimised build leaves of every function not always inlined) are zevra::simd::isa_avx2::Sse2::...
// in a file built with AVX2, and zevra::simd::isa_sse2::Sse2::... in one built for baseline
// x86-64. The linker keeps one copy of each inline function for a whole program; with the names
// apart, it can never hand code built with AVX2 to code that must run without it, whatever the
// build type or the compiler.
//
// The name is told by the compiler's own macros, not by a build option, so that no file can be
// built for one set under the name of another: every combination of instruction sets that the
// library's files are built with has its name below, and any other combination is an error.
// Where a set brings others along that every processor with it has (AVX-512 F brings FMA and
// F16C, AVX brings SSE4.2 and POPCNT, FMA4 brings SSE4A), a compiler may or may not announce
// them; they do not change the name.
#pragma once

#if !defined(__x86_64__) || !defined(__SSE2__)
#error "zevra is built for x86-64"
#endif

// Instruction sets that no file of zevra is built with. Compilers use several of them of their own
// accord (BMI2 for shifts, LZCNT for counts, the later AVX-512 sets in vectorised loops), so their
// code would share the name of code built without them: a build with, say, -march=native stops
// here instead.
#if defined(__BMI__) || defined(__BMI2__) || defined(__LZCNT__) || defined(__ABM__) || defined(__MOVBE__) ||             \
    defined(__ADX__) || defined(__XOP__) || defined(__TBM__) || defined(__LWP__) || defined(__AES__) ||                  \
    defined(__PCLMUL__) || defined(__SHA__) || defined(__GFNI__) || defined(__VAES__) || defined(__VPCLMULQDQ__) ||      \
    defined(__RDRND__) || defined(__RDSEED__) || defined(__PRFCHW__) || defined(__CLFLUSHOPT__) || defined(__CLWB__) ||  \
    defined(__CLZERO__) || defined(__MWAITX__) || defined(__FSGSBASE__) || defined(__XSAVEOPT__) ||                      \
    defined(__XSAVEC__) || defined(__XSAVES__) || defined(__AVXVNNI__) || defined(__AVX512VBMI__) ||                     \
    defined(__AVX512VBMI2__) || defined(__AVX512VNNI__) || defined(__AVX512IFMA__) || defined(__AVX512BITALG__) ||       \
    defined(__AVX512VPOPCNTDQ__) || defined(__AVX512BF16__) || defined(__AVX512FP16__) ||                               \
    defined(__AVX512VP2INTERSECT__) || defined(__AVX512ER__) || defined(__AVX512PF__) || defined(__AMX_TILE__) ||        \
    defined(__AMXTILE__) || defined(__GCC_HAVE_SYNC_COMPARE_AND_SWAP_16) || defined(__3dNOW__)
#error "built with an instruction set that no target of base/target.h has; zevra's portable code is for baseline x86-64"
#endif

#if defined(__AVX512F__)
#if defined(__AVX512CD__) && defined(__AVX512DQ__) && defined(__AVX512BW__) && defined(__AVX512VL__) &&                 \
    !defined(__FMA4__) && !defined(__SSE4A__)
#define ZEVRA_TARGET isa_avx512 // F, CD, DQ, BW and VL: the AVX-512 rows
#endif
#elif defined(__AVX512CD__) || defined(__AVX512DQ__) || defined(__AVX512BW__) || defined(__AVX512VL__)
// no name: a subset of AVX-512 without its foundation
#elif defined(__AVX2__)
#if !defined(__FMA__) && !defined(__FMA4__) && !defined(__F16C__) && !defined(__SSE4A__)
#define ZEVRA_TARGET isa_avx2 // AVX2 without FMA, so that nothing can be fused
#endif
#elif defined(__FMA4__)
#if defined(__AVX__) && !defined(__FMA__) && !defined(__F16C__)
#define ZEVRA_TARGET isa_avx_fma4 // the Bulldozer kernels
#endif
#elif defined(__FMA__)
#if defined(__AVX__) && !defined(__F16C__) && !defined(__SSE4A__)
#define ZEVRA_TARGET isa_avx_fma3 // the Bulldozer kernels' FMA3 twins
#endif
#elif defined(__AVX__)
#if !defined(__F16C__) && !defined(__SSE4A__)
#define ZEVRA_TARGET isa_avx // the Sandy Bridge kernels
#endif
#elif !defined(__SSE4_2__) && !defined(__POPCNT__) && !defined(__SSE4A__) && !defined(__F16C__)
#if defined(__SSE4_1__) && defined(__SSSE3__) && defined(__SSE3__)
#define ZEVRA_TARGET isa_sse4_1 // the Nehalem kernels that need SSE4.1
#elif defined(__SSE3__) && !defined(__SSSE3__) && !defined(__SSE4_1__)
#define ZEVRA_TARGET isa_sse3 // the Nehalem reductions
#elif !defined(__SSE3__) && !defined(__SSSE3__) && !defined(__SSE4_1__)
#define ZEVRA_TARGET isa_sse2 // baseline x86-64: the portable code and the kernels that need no more
#endif
#endif

#if !defined(ZEVRA_TARGET)
#error "built for a combination of instruction sets that base/target.h names no namespace for"
#endif

// Every target's name, for the tests that read symbols.
#define ZEVRA_TARGETS(X) X(isa_sse2) X(isa_sse3) X(isa_sse4_1) X(isa_avx) X(isa_avx_fma3) X(isa_avx_fma4) X(isa_avx2) X(isa_avx512)
