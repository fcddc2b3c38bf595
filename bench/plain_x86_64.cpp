// Built with the baseline's own options: the loops are the portable ones, left entirely to the
// compiler's vectoriser, without streaming stores. Only the element-wise functions are defined
// here.
#include "bench/plain_x86_64.h"

#include "core/elementwise.h"

namespace zevra::bench::plainX86_64 {

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(core::PlainLoop, false)

} // namespace zevra::bench::plainX86_64
