// Plain loops of every Add, Subtract and Multiply, compiled here with -O3 -msse4.1: the anchor
// against which the Nehalem kernels are measured, what a compiler makes of the loop for the
// instruction sets those kernels use.
#pragma once

#include "core/elementwise_functions.h"
#include "zevra.h"

namespace zevra::bench::plainSse41 {
#define ZEVRA_DECLARE_PLAIN(name, Operation, In, Out) zevStatus name(const In* x, const In* y, Out* result, zevSize length);
ZEVRA_BINARY_FUNCTIONS(ZEVRA_DECLARE_PLAIN)
#undef ZEVRA_DECLARE_PLAIN
} // namespace zevra::bench::plainSse41
