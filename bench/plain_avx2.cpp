// Built with -mavx2 -falign-loops=32 (bench/CMakeLists.txt), like the library's AVX2 group. The
// loops are the portable ones, left entirely to the compiler's vectoriser: no vector phase of
// their own, and no streaming stores. core/elementwise.h is always inlined, so nothing built here is shared with code
// built for baseline x86-64.
#include "bench/plain_avx2.h"

#include "core/elementwise.h"

namespace zevra::bench::plainAvx2 {

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(core::PlainLoop, false)

} // namespace zevra::bench::plainAvx2
