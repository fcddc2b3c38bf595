// The 46 element-wise functions as plain loops compiled here with -O3 -mavx2: the anchor against
// which the rows "portable AVX2" are measured, what the compiler makes of the portable loops for
// AVX2 on its own.
#pragma once

#include "base/computational_exports.h"

namespace zevra::bench::plainAvx2 {
ZEVRA_ELEMENTWISE_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION)
} // namespace zevra::bench::plainAvx2
