// Declarations of the implementations that the dispatch tables name.
#pragma once

#include "library/computational_exports.h"

// Every computational export has a portable implementation: the generic row of its table.
namespace zevra::portable {
ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION)
}

// The kernels of each generation, declared beside the exports they serve.
#include "core/nehalem/kernels.h"
