// The 54 exports that run through dispatch, in the order zevLibrary_Init fills their slots: the
// 50 zevCore_* functions, then the Math functions of math/functions.h.
//
// Everything built per export (slots, entry points, the declarations of each generation's
// implementations, the loops over all tables) is generated from this one list; the signatures
// come from the declarations in zevra.h. X(name, ...) takes the export's name; a Math export
// brings the other columns of its row in math/functions.h, which X may ignore.
#pragma once

#include <cstddef>

#include "math/functions.h"
#include "zevra.h"

#define ZEVRA_COMPUTATIONAL_EXPORTS(X)                  \
    X(zevCore_Add_V8uV8u_V8u)                           \
    X(zevCore_Add_V8uV8u_V16u)                          \
    X(zevCore_Add_V8sV8s_V16s)                          \
    X(zevCore_Add_V16uV16u_V16u)                        \
    X(zevCore_Add_V16uV16u_V32u)                        \
    X(zevCore_Add_V16sV16s_V32s)                        \
    X(zevCore_Add_V32uV32u_V32u)                        \
    X(zevCore_Add_V32uV32u_V64u)                        \
    X(zevCore_Add_V32sV32s_V64s)                        \
    X(zevCore_Add_V64uV64u_V64u)                        \
    X(zevCore_Add_V32fV32f_V32f)                        \
    X(zevCore_Add_V64fV64f_V64f)                        \
    X(zevCore_Subtract_V8uV8u_V8u)                      \
    X(zevCore_Subtract_V8uV8u_V16u)                     \
    X(zevCore_Subtract_V8sV8s_V16s)                     \
    X(zevCore_Subtract_V16uV16u_V16u)                   \
    X(zevCore_Subtract_V16uV16u_V32u)                   \
    X(zevCore_Subtract_V16sV16s_V32s)                   \
    X(zevCore_Subtract_V32uV32u_V32u)                   \
    X(zevCore_Subtract_V32uV32u_V64u)                   \
    X(zevCore_Subtract_V32sV32s_V64s)                   \
    X(zevCore_Subtract_V64uV64u_V64u)                   \
    X(zevCore_Subtract_V32fV32f_V32f)                   \
    X(zevCore_Subtract_V64fV64f_V64f)                   \
    X(zevCore_Negate_V8s_V8s)                           \
    X(zevCore_Negate_V16s_V16s)                         \
    X(zevCore_Negate_V32s_V32s)                         \
    X(zevCore_Negate_V64s_V64s)                         \
    X(zevCore_Negate_V32f_V32f)                         \
    X(zevCore_Negate_V64f_V64f)                         \
    X(zevCore_Multiply_V8uV8u_V8u)                      \
    X(zevCore_Multiply_V8uV8u_V16u)                     \
    X(zevCore_Multiply_V8sV8s_V16s)                     \
    X(zevCore_Multiply_V16uV16u_V16u)                   \
    X(zevCore_Multiply_V16uV16u_V32u)                   \
    X(zevCore_Multiply_V16sV16s_V32s)                   \
    X(zevCore_Multiply_V32uV32u_V32u)                   \
    X(zevCore_Multiply_V32uV32u_V64u)                   \
    X(zevCore_Multiply_V32sV32s_V64s)                   \
    X(zevCore_Multiply_V64uV64u_V64u)                   \
    X(zevCore_Multiply_V32fV32f_V32f)                   \
    X(zevCore_Multiply_V64fV64f_V64f)                   \
    X(zevCore_MultiplyAdd_V32fV32fV32f_V32f)            \
    X(zevCore_MultiplyAdd_V64fV64fV64f_V64f)            \
    X(zevCore_MultiplyAdd_V32fS32fIV32f_IV32f)          \
    X(zevCore_MultiplyAdd_V64fS64fIV64f_IV64f)          \
    X(zevCore_DotProduct_V32fV32f_S32f)                 \
    X(zevCore_DotProduct_V64fV64f_S64f)                 \
    X(zevCore_SumSquares_V32f_S32f)                     \
    X(zevCore_SumSquares_V64f_S64f)                     \
    ZEVRA_MATH_FUNCTIONS(X)

// Declares an implementation with the signature of the export it serves. Every implementation
// is named after its export, inside the namespace of its generation (portable, nehalem, ...),
// so that searching for an export's name finds all of its implementations.
#define ZEVRA_DECLARE_IMPLEMENTATION(name, ...) decltype(::name) name;

namespace zevra {
#define ZEVRA_COUNT(name, ...) +1
inline constexpr std::size_t computationalExportCount = 0 ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_COUNT);
#undef ZEVRA_COUNT
} // namespace zevra
