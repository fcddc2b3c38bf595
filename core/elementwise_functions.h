// The 46 element-wise Core functions, listed once: every generation that implements them all from
// the loops of core/elementwise.h defines them from these rows, each under its export's full name.
#pragma once

// X(name, Operation, Input, Output): result[i] = Operation(x[i], y[i]), the inputs widened to Output.
#define ZEVRA_BINARY_FUNCTIONS(X)                                 \
    X(zevCore_Add_V8uV8u_V8u, Add, zev8u, zev8u)                  \
    X(zevCore_Add_V8uV8u_V16u, Add, zev8u, zev16u)                \
    X(zevCore_Add_V8sV8s_V16s, Add, zev8s, zev16s)                \
    X(zevCore_Add_V16uV16u_V16u, Add, zev16u, zev16u)             \
    X(zevCore_Add_V16uV16u_V32u, Add, zev16u, zev32u)             \
    X(zevCore_Add_V16sV16s_V32s, Add, zev16s, zev32s)             \
    X(zevCore_Add_V32uV32u_V32u, Add, zev32u, zev32u)             \
    X(zevCore_Add_V32uV32u_V64u, Add, zev32u, zev64u)             \
    X(zevCore_Add_V32sV32s_V64s, Add, zev32s, zev64s)             \
    X(zevCore_Add_V64uV64u_V64u, Add, zev64u, zev64u)             \
    X(zevCore_Add_V32fV32f_V32f, Add, zev32f, zev32f)             \
    X(zevCore_Add_V64fV64f_V64f, Add, zev64f, zev64f)             \
    X(zevCore_Subtract_V8uV8u_V8u, Subtract, zev8u, zev8u)        \
    X(zevCore_Subtract_V8uV8u_V16u, Subtract, zev8u, zev16u)      \
    X(zevCore_Subtract_V8sV8s_V16s, Subtract, zev8s, zev16s)      \
    X(zevCore_Subtract_V16uV16u_V16u, Subtract, zev16u, zev16u)   \
    X(zevCore_Subtract_V16uV16u_V32u, Subtract, zev16u, zev32u)   \
    X(zevCore_Subtract_V16sV16s_V32s, Subtract, zev16s, zev32s)   \
    X(zevCore_Subtract_V32uV32u_V32u, Subtract, zev32u, zev32u)   \
    X(zevCore_Subtract_V32uV32u_V64u, Subtract, zev32u, zev64u)   \
    X(zevCore_Subtract_V32sV32s_V64s, Subtract, zev32s, zev64s)   \
    X(zevCore_Subtract_V64uV64u_V64u, Subtract, zev64u, zev64u)   \
    X(zevCore_Subtract_V32fV32f_V32f, Subtract, zev32f, zev32f)   \
    X(zevCore_Subtract_V64fV64f_V64f, Subtract, zev64f, zev64f)   \
    X(zevCore_Multiply_V8uV8u_V8u, Multiply, zev8u, zev8u)        \
    X(zevCore_Multiply_V8uV8u_V16u, Multiply, zev8u, zev16u)      \
    X(zevCore_Multiply_V8sV8s_V16s, Multiply, zev8s, zev16s)      \
    X(zevCore_Multiply_V16uV16u_V16u, Multiply, zev16u, zev16u)   \
    X(zevCore_Multiply_V16uV16u_V32u, Multiply, zev16u, zev32u)   \
    X(zevCore_Multiply_V16sV16s_V32s, Multiply, zev16s, zev32s)   \
    X(zevCore_Multiply_V32uV32u_V32u, Multiply, zev32u, zev32u)   \
    X(zevCore_Multiply_V32uV32u_V64u, Multiply, zev32u, zev64u)   \
    X(zevCore_Multiply_V32sV32s_V64s, Multiply, zev32s, zev64s)   \
    X(zevCore_Multiply_V64uV64u_V64u, Multiply, zev64u, zev64u)   \
    X(zevCore_Multiply_V32fV32f_V32f, Multiply, zev32f, zev32f)   \
    X(zevCore_Multiply_V64fV64f_V64f, Multiply, zev64f, zev64f)

// X(name, T): result[i] = -x[i].
#define ZEVRA_NEGATE_FUNCTIONS(X)        \
    X(zevCore_Negate_V8s_V8s, zev8s)     \
    X(zevCore_Negate_V16s_V16s, zev16s)  \
    X(zevCore_Negate_V32s_V32s, zev32s)  \
    X(zevCore_Negate_V64s_V64s, zev64s)  \
    X(zevCore_Negate_V32f_V32f, zev32f)  \
    X(zevCore_Negate_V64f_V64f, zev64f)

// X(name, T): result[i] = x[i] * y[i] + z[i], rounded twice.
#define ZEVRA_MULTIPLY_ADD_FUNCTIONS(X)                  \
    X(zevCore_MultiplyAdd_V32fV32fV32f_V32f, zev32f)     \
    X(zevCore_MultiplyAdd_V64fV64fV64f_V64f, zev64f)

// X(name, T): z[i] = x[i] * s + z[i], rounded twice, s read once through y.
#define ZEVRA_MULTIPLY_ADD_SCALAR_FUNCTIONS(X)           \
    X(zevCore_MultiplyAdd_V32fS32fIV32f_IV32f, zev32f)   \
    X(zevCore_MultiplyAdd_V64fS64fIV64f_IV64f, zev64f)
