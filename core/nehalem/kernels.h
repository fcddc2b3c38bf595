// The Core kernels tuned for Intel Nehalem: SSE2 and SSE4.1 on 128-bit registers. Processors whose
// preference chain names Nehalem run them too, when they have the features of the kernel's row.
#pragma once

#include "library/computational_exports.h"

// The element-wise kernels: every Add and Subtract, and the Multiply of eight signatures.
#define ZEVRA_NEHALEM_ELEMENTWISE_KERNELS(X) \
    X(zevCore_Add_V8uV8u_V8u)                \
    X(zevCore_Add_V8uV8u_V16u)               \
    X(zevCore_Add_V8sV8s_V16s)               \
    X(zevCore_Add_V16uV16u_V16u)             \
    X(zevCore_Add_V16uV16u_V32u)             \
    X(zevCore_Add_V16sV16s_V32s)             \
    X(zevCore_Add_V32uV32u_V32u)             \
    X(zevCore_Add_V32uV32u_V64u)             \
    X(zevCore_Add_V32sV32s_V64s)             \
    X(zevCore_Add_V64uV64u_V64u)             \
    X(zevCore_Add_V32fV32f_V32f)             \
    X(zevCore_Add_V64fV64f_V64f)             \
    X(zevCore_Subtract_V8uV8u_V8u)           \
    X(zevCore_Subtract_V8uV8u_V16u)          \
    X(zevCore_Subtract_V8sV8s_V16s)          \
    X(zevCore_Subtract_V16uV16u_V16u)        \
    X(zevCore_Subtract_V16uV16u_V32u)        \
    X(zevCore_Subtract_V16sV16s_V32s)        \
    X(zevCore_Subtract_V32uV32u_V32u)        \
    X(zevCore_Subtract_V32uV32u_V64u)        \
    X(zevCore_Subtract_V32sV32s_V64s)        \
    X(zevCore_Subtract_V64uV64u_V64u)        \
    X(zevCore_Subtract_V32fV32f_V32f)        \
    X(zevCore_Subtract_V64fV64f_V64f)        \
    X(zevCore_Multiply_V16uV16u_V16u)        \
    X(zevCore_Multiply_V16uV16u_V32u)        \
    X(zevCore_Multiply_V16sV16s_V32s)        \
    X(zevCore_Multiply_V32uV32u_V32u)        \
    X(zevCore_Multiply_V32uV32u_V64u)        \
    X(zevCore_Multiply_V32sV32s_V64s)        \
    X(zevCore_Multiply_V32fV32f_V32f)        \
    X(zevCore_Multiply_V64fV64f_V64f)

namespace zevra::nehalem {
ZEVRA_NEHALEM_ELEMENTWISE_KERNELS(ZEVRA_DECLARE_IMPLEMENTATION)
}
