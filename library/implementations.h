// Declarations of the implementations that the dispatch tables name.
//
// Every generation's namespace declares all 54 exports from the one export list; a generation
// defines those it has a kernel for, under the export's own name, and a row that names a kernel
// nobody defined fails to link. Every export has a portable implementation.
#pragma once

#include "library/computational_exports.h"

namespace zevra {
namespace portable { ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION) } // baseline x86-64
namespace avx2 { ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION) }     // the portable results in AVX2 lanes
namespace nehalem { ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION) }
namespace sandybridge { ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION) }
namespace bulldozer { ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION) }
namespace bonnell { ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_IMPLEMENTATION) }
} // namespace zevra
