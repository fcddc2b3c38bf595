// The twelve signatures shared by Add, Subtract and Multiply: X(Operation, signature, In, Out)
// names the function zevCore_<Operation>_<signature>(const In* x, const In* y, Out* result, length).
#pragma once

#define ZEVRA_BINARY_SIGNATURES(X, Operation)    \
    X(Operation, V8uV8u_V8u, zev8u, zev8u)       \
    X(Operation, V8uV8u_V16u, zev8u, zev16u)     \
    X(Operation, V8sV8s_V16s, zev8s, zev16s)     \
    X(Operation, V16uV16u_V16u, zev16u, zev16u)  \
    X(Operation, V16uV16u_V32u, zev16u, zev32u)  \
    X(Operation, V16sV16s_V32s, zev16s, zev32s)  \
    X(Operation, V32uV32u_V32u, zev32u, zev32u)  \
    X(Operation, V32uV32u_V64u, zev32u, zev64u)  \
    X(Operation, V32sV32s_V64s, zev32s, zev64s)  \
    X(Operation, V64uV64u_V64u, zev64u, zev64u)  \
    X(Operation, V32fV32f_V32f, zev32f, zev32f)  \
    X(Operation, V64fV64f_V64f, zev64f, zev64f)
