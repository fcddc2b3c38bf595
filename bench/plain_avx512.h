// The 46 element-wise functions as plain loops compiled here with -O3, the AVX-512 subsets of the
// library's AVX-512 rows and -mprefer-vector-width=512: the anchor against which the rows
// "portable AVX-512" are measured, what the compiler makes of the portable loops for 512-bit
// vectors on its own.
#pragma once

#include "base/computational_exports.h"

namespace zevra::bench::plainAvx512 {
ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION)
} // namespace zevra::bench::plainAvx512
