// SPDX-License-Identifier: BSD-3-Clause
/*
 * The 54 exports that run through dispatch, each written down once, with what everything built
 * per export reads of it: the slots and entry points, the declarations of every generation's
 * implementations, the dispatch tables, the element-wise and reduction kernels' definitions, the
 * Python ufuncs' loops, the symbol lists of the build (library/exports.h), the tests' walks. The
 * declarations with their documentation are zevra.h's; a test holds them to this table (names,
 * count, and the argument list each row's shape and types imply).
 *
 * Plain C preprocessor lists, so that the Python extension and CMake can read them: each takes
 * the name of a macro and calls it once per row, in the order zevLibrary_Init fills the slots.
 *
 * X(name, family, operation, shape, Input, Output, scalar form, tail, tuned rows...):
 * - family, operation: the name's first two parts (Core, Add); a Core operation is the struct of
 *   core/element_ops.h that computes one element, a Math one the function of math/functions.h.
 * - shape: the argument list and what it computes, with x, y, z the inputs and s one value:
 *     binary           (x, y, result):  result[i] = x[i] op y[i], the inputs widened to Output
 *     unary            (x, result):     result[i] = op x[i]
 *     ternary          (x, y, z, result): result[i] = x[i] * y[i] + z[i]
 *     scalarInPlace    (x, y, z):       z[i] = x[i] * s + z[i], s read once through y
 *     binaryReduction  (x, y, result):  *result = the sum of x[i] * y[i]
 *     unaryReduction   (x, result):     *result = the sum of x[i] * x[i]
 *   each vector and the result of elements Input or Output, and a length.
 * - scalar form: the export of the same operation that takes y as one value and adds into z in
 *   place, which serves this one where y is a single value (Python's multiply_add); none if none.
 * - tail and tuned rows: the dispatch table (library/dispatch_tables.cpp). The tuned rows are
 *   row kinds of library/generations.h, in table order; each names the export's namesake in its
 *   generation's namespace. The tail follows them:
 *     wide          portable AVX-512, portable AVX2, generic: the portable code in 512-bit and
 *                   256-bit lanes (namespaces avx512 and avx2), then the portable code itself;
 *     avx2Only      portable AVX2, generic;
 *     genericOnly   the generic row alone.
 *   Every table is wide but these. The negations of 8- and 16-bit elements have no AVX-512 row:
 *   on a Zen 5 their 512-bit loops ran 0.99 times as fast as the AVX2 rows at 64 K elements,
 *   where the arrays are in the level-2 cache (two runs, 21 and 41 interleaved repetitions,
 *   medians), and only 1.03 and 1.07 times as fast at 1 K; the compiler's loops are one VPSUB and
 *   one store per vector either way. The reductions have neither wide row: lanes would reorder
 *   their strictly sequential sums, and so their results.
 */
#ifndef ZEVRA_COMPUTATIONAL_EXPORTS_H
#define ZEVRA_COMPUTATIONAL_EXPORTS_H

/* The 46 element-wise Core functions. */
#define ZEVRA_ELEMENTWISE_EXPORTS(X)                                                                                  \
    X(zevCore_Add_V8uV8u_V8u,           Core, Add,      binary, zev8u,  zev8u,  none, wide, NehalemSSE2)              \
    X(zevCore_Add_V8uV8u_V16u,          Core, Add,      binary, zev8u,  zev16u, none, wide, NehalemSSE4_1)            \
    X(zevCore_Add_V8sV8s_V16s,          Core, Add,      binary, zev8s,  zev16s, none, wide, NehalemSSE4_1)            \
    X(zevCore_Add_V16uV16u_V16u,        Core, Add,      binary, zev16u, zev16u, none, wide, NehalemSSE2)              \
    X(zevCore_Add_V16uV16u_V32u,        Core, Add,      binary, zev16u, zev32u, none, wide, NehalemSSE4_1)            \
    X(zevCore_Add_V16sV16s_V32s,        Core, Add,      binary, zev16s, zev32s, none, wide, NehalemSSE4_1)            \
    X(zevCore_Add_V32uV32u_V32u,        Core, Add,      binary, zev32u, zev32u, none, wide, NehalemSSE2)              \
    X(zevCore_Add_V32uV32u_V64u,        Core, Add,      binary, zev32u, zev64u, none, wide, NehalemSSE4_1)            \
    X(zevCore_Add_V32sV32s_V64s,        Core, Add,      binary, zev32s, zev64s, none, wide, NehalemSSE4_1)            \
    X(zevCore_Add_V64uV64u_V64u,        Core, Add,      binary, zev64u, zev64u, none, wide, NehalemSSE2)              \
    X(zevCore_Add_V32fV32f_V32f,        Core, Add,      binary, zev32f, zev32f, none, wide, NehalemSSE)               \
    X(zevCore_Add_V64fV64f_V64f,        Core, Add,      binary, zev64f, zev64f, none, wide, NehalemSSE2)              \
    X(zevCore_Subtract_V8uV8u_V8u,      Core, Subtract, binary, zev8u,  zev8u,  none, wide, NehalemSSE2)              \
    X(zevCore_Subtract_V8uV8u_V16u,     Core, Subtract, binary, zev8u,  zev16u, none, wide, NehalemSSE4_1)            \
    X(zevCore_Subtract_V8sV8s_V16s,     Core, Subtract, binary, zev8s,  zev16s, none, wide, NehalemSSE4_1)            \
    X(zevCore_Subtract_V16uV16u_V16u,   Core, Subtract, binary, zev16u, zev16u, none, wide, NehalemSSE2)              \
    X(zevCore_Subtract_V16uV16u_V32u,   Core, Subtract, binary, zev16u, zev32u, none, wide, NehalemSSE4_1)            \
    X(zevCore_Subtract_V16sV16s_V32s,   Core, Subtract, binary, zev16s, zev32s, none, wide, NehalemSSE4_1)            \
    X(zevCore_Subtract_V32uV32u_V32u,   Core, Subtract, binary, zev32u, zev32u, none, wide, NehalemSSE2)              \
    X(zevCore_Subtract_V32uV32u_V64u,   Core, Subtract, binary, zev32u, zev64u, none, wide, NehalemSSE4_1)            \
    X(zevCore_Subtract_V32sV32s_V64s,   Core, Subtract, binary, zev32s, zev64s, none, wide, NehalemSSE4_1)            \
    X(zevCore_Subtract_V64uV64u_V64u,   Core, Subtract, binary, zev64u, zev64u, none, wide, NehalemSSE2)              \
    X(zevCore_Subtract_V32fV32f_V32f,   Core, Subtract, binary, zev32f, zev32f, none, wide, NehalemSSE)               \
    X(zevCore_Subtract_V64fV64f_V64f,   Core, Subtract, binary, zev64f, zev64f, none, wide, NehalemSSE2)              \
    X(zevCore_Negate_V8s_V8s,           Core, Negate,   unary,  zev8s,  zev8s,  none, avx2Only)                       \
    X(zevCore_Negate_V16s_V16s,         Core, Negate,   unary,  zev16s, zev16s, none, avx2Only)                       \
    X(zevCore_Negate_V32s_V32s,         Core, Negate,   unary,  zev32s, zev32s, none, wide)                           \
    X(zevCore_Negate_V64s_V64s,         Core, Negate,   unary,  zev64s, zev64s, none, wide)                           \
    X(zevCore_Negate_V32f_V32f,         Core, Negate,   unary,  zev32f, zev32f, none, wide)                           \
    X(zevCore_Negate_V64f_V64f,         Core, Negate,   unary,  zev64f, zev64f, none, wide)                           \
    X(zevCore_Multiply_V8uV8u_V8u,      Core, Multiply, binary, zev8u,  zev8u,  none, wide)                           \
    X(zevCore_Multiply_V8uV8u_V16u,     Core, Multiply, binary, zev8u,  zev16u, none, wide)                           \
    X(zevCore_Multiply_V8sV8s_V16s,     Core, Multiply, binary, zev8s,  zev16s, none, wide)                           \
    X(zevCore_Multiply_V16uV16u_V16u,   Core, Multiply, binary, zev16u, zev16u, none, wide, NehalemSSE2)              \
    X(zevCore_Multiply_V16uV16u_V32u,   Core, Multiply, binary, zev16u, zev32u, none, wide, NehalemSSE2)              \
    X(zevCore_Multiply_V16sV16s_V32s,   Core, Multiply, binary, zev16s, zev32s, none, wide, NehalemSSE2)              \
    X(zevCore_Multiply_V32uV32u_V32u,   Core, Multiply, binary, zev32u, zev32u, none, wide, NehalemSSE4_1)            \
    X(zevCore_Multiply_V32uV32u_V64u,   Core, Multiply, binary, zev32u, zev64u, none, wide, NehalemSSE4_1)            \
    X(zevCore_Multiply_V32sV32s_V64s,   Core, Multiply, binary, zev32s, zev64s, none, wide, NehalemSSE4_1)            \
    X(zevCore_Multiply_V64uV64u_V64u,   Core, Multiply, binary, zev64u, zev64u, none, wide)                           \
    X(zevCore_Multiply_V32fV32f_V32f,   Core, Multiply, binary, zev32f, zev32f, none, wide, NehalemSSE)               \
    X(zevCore_Multiply_V64fV64f_V64f,   Core, Multiply, binary, zev64f, zev64f, none, wide, NehalemSSE2)              \
    X(zevCore_MultiplyAdd_V32fV32fV32f_V32f,   Core, MultiplyAdd, ternary,       zev32f, zev32f,                      \
      zevCore_MultiplyAdd_V32fS32fIV32f_IV32f, wide)                                                                  \
    X(zevCore_MultiplyAdd_V64fV64fV64f_V64f,   Core, MultiplyAdd, ternary,       zev64f, zev64f,                      \
      zevCore_MultiplyAdd_V64fS64fIV64f_IV64f, wide)                                                                  \
    X(zevCore_MultiplyAdd_V32fS32fIV32f_IV32f, Core, MultiplyAdd, scalarInPlace, zev32f, zev32f, none, wide)          \
    X(zevCore_MultiplyAdd_V64fS64fIV64f_IV64f, Core, MultiplyAdd, scalarInPlace, zev64f, zev64f, none, wide)

/* The two reductions, in both formats. */
#define ZEVRA_REDUCTION_EXPORTS(X)                                                                                    \
    X(zevCore_DotProduct_V32fV32f_S32f, Core, DotProduct, binaryReduction, zev32f, zev32f, none, genericOnly,         \
      NehalemSSE3, SandyBridgeAVX, BulldozerFMA4)                                                                     \
    X(zevCore_DotProduct_V64fV64f_S64f, Core, DotProduct, binaryReduction, zev64f, zev64f, none, genericOnly,         \
      NehalemSSE2SSE3, SandyBridgeAVX, BulldozerFMA4, BonnellSSE2)                                                    \
    X(zevCore_SumSquares_V32f_S32f,     Core, SumSquares, unaryReduction,  zev32f, zev32f, none, genericOnly,         \
      NehalemSSE3, SandyBridgeAVX, BulldozerFMA4)                                                                     \
    X(zevCore_SumSquares_V64f_S64f,     Core, SumSquares, unaryReduction,  zev64f, zev64f, none, genericOnly,         \
      NehalemSSE2SSE3, SandyBridgeAVX, BulldozerFMA4)

/* The Math functions, in the order of math/functions.h, which says what each computes. */
#define ZEVRA_MATH_EXPORTS(X)                                                                                         \
    X(zevMath_Log_V64f_V64f, Math, Log, unary, zev64f, zev64f, none, wide, NehalemSSE4_1, SandyBridgeAVX, BulldozerFMA4) \
    X(zevMath_Exp_V64f_V64f, Math, Exp, unary, zev64f, zev64f, none, wide, NehalemSSE4_1, BulldozerFMA4, SandyBridgeAVX) \
    X(zevMath_Sin_V64f_V64f, Math, Sin, unary, zev64f, zev64f, none, wide, NehalemSSE4_1, SandyBridgeAVX, BulldozerFMA4) \
    X(zevMath_Tan_V64f_V64f, Math, Tan, unary, zev64f, zev64f, none, wide, BulldozerFMA4)

#define ZEVRA_COMPUTATIONAL_EXPORTS(X) ZEVRA_ELEMENTWISE_EXPORTS(X) ZEVRA_REDUCTION_EXPORTS(X) ZEVRA_MATH_EXPORTS(X)

#ifdef __cplusplus
#include <cstddef>

#include "zevra.h"

// Declares an implementation with the signature of the export it serves. Every implementation
// is named after its export, inside the namespace of its generation (portable, nehalem, ...),
// so that searching for an export's name finds all of its implementations.
#define ZEVRA_DECLARE_IMPLEMENTATION(name, ...) decltype(::name) name;

namespace zevra {
// The shapes of the table's rows, for code that tells them apart at run time.
enum class ExportShape { binary, unary, ternary, scalarInPlace, binaryReduction, unaryReduction };

#define ZEVRA_COUNT(name, ...) +1
inline constexpr std::size_t computationalExportCount = 0 ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_COUNT);
#undef ZEVRA_COUNT
} // namespace zevra
#endif

#endif
