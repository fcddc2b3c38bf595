// The 46 element-wise functions as plain loops compiled with -O3 for baseline x86-64: what a user
// writes instead of calling zevra's portable rows, the loop as the compiler makes it for the
// processors that have none of the tuned rows.
#pragma once

#include "base/computational_exports.h"

namespace zevra::bench::plainX86_64 {
ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION)
} // namespace zevra::bench::plainX86_64
