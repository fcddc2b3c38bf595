// SPDX-License-Identifier: BSD-3-Clause
// Declarations of the implementations that the dispatch tables name.
//
// Every generation's namespace (library/generations.h) declares all 54 exports from the one export
// list; a generation defines those it has a kernel for, under the export's own name, and a row
// that names a kernel nobody defined fails to link. Every export has a portable implementation.
#pragma once

#include "base/computational_exports.h"
#include "library/generations.h"

namespace zevra {
#define ZEVRA_DECLARE_GENERATION(generation, ...) \
    namespace generation { ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION) }
ZEVRA_GENERATIONS(ZEVRA_DECLARE_GENERATION)
#undef ZEVRA_DECLARE_GENERATION
} // namespace zevra
