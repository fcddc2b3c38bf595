// Built with ${ZEVRA_AVX512_FLAGS} -mprefer-vector-width=512 -falign-loops=32
// (bench/CMakeLists.txt), like the library's AVX-512 group: the portable loops left entirely to
// the compiler's vectoriser, without the group's unrolling and without streaming stores.
// core/elementwise.h is always inlined, so nothing built here is shared with code built for
// other instruction sets.
#include "bench/plain_avx512.h"

#include "core/elementwise.h"

namespace zevra::bench::plainAvx512 {

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(core::PlainLoop, false)

} // namespace zevra::bench::plainAvx512
