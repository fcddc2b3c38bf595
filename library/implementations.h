// Declarations of the implementations that the dispatch tables name.
#pragma once

#include "library/computational_exports.h"

// Every computational export has a portable implementation: the generic row of its table.
namespace zevra::portable {
ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION)
}

// The kernels of each generation carry the names of the exports they serve. Every export is
// declared in every generation's namespace; only those with a kernel are defined.
namespace zevra::nehalem {
ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION)
}
