// Plain loops of every Add, Subtract and Multiply, compiled here with -O3 -msse4.1: the anchor
// against which the Nehalem kernels are measured, what a compiler makes of the loop for the
// instruction sets those kernels use.
#pragma once

#include "base/computational_exports.h"

// Declared for every element-wise export; defined for the binary ones.
namespace zevra::bench::plainSse41 {
ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION)
} // namespace zevra::bench::plainSse41
