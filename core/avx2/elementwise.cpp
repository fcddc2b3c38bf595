// The element-wise Core functions in AVX2 lanes: the portable loops of core/elementwise.h,
// compiled with -mavx2 for the processors with AVX2 that no tuned row serves.
#include "core/elementwise.h"

namespace zevra::avx2 {

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(core::PlainLoop)

} // namespace zevra::avx2
