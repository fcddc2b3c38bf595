// The 46 element-wise functions as plain loops compiled here with -O3 -mavx2: the anchor against
// which the rows "portable AVX2" are measured, what the compiler makes of the portable loops for
// AVX2 on its own.
#pragma once

#include "core/elementwise_functions.h"
#include "zevra.h"

namespace zevra::bench::plainAvx2 {
#define ZEVRA_DECLARE_BINARY(name, Operation, In, Out) zevStatus name(const In* x, const In* y, Out* result, zevSize length);
#define ZEVRA_DECLARE_NEGATE(name, T) zevStatus name(const T* x, T* result, zevSize length);
#define ZEVRA_DECLARE_MULTIPLY_ADD(name, T) zevStatus name(const T* x, const T* y, const T* z, T* result, zevSize length);
#define ZEVRA_DECLARE_MULTIPLY_ADD_SCALAR(name, T) zevStatus name(const T* x, const T* y, T* z, zevSize length);
ZEVRA_BINARY_FUNCTIONS(ZEVRA_DECLARE_BINARY)
ZEVRA_NEGATE_FUNCTIONS(ZEVRA_DECLARE_NEGATE)
ZEVRA_MULTIPLY_ADD_FUNCTIONS(ZEVRA_DECLARE_MULTIPLY_ADD)
ZEVRA_MULTIPLY_ADD_SCALAR_FUNCTIONS(ZEVRA_DECLARE_MULTIPLY_ADD_SCALAR)
#undef ZEVRA_DECLARE_BINARY
#undef ZEVRA_DECLARE_NEGATE
#undef ZEVRA_DECLARE_MULTIPLY_ADD
#undef ZEVRA_DECLARE_MULTIPLY_ADD_SCALAR
} // namespace zevra::bench::plainAvx2
