// The element-wise Core functions in AVX-512 lanes, for the processors with AVX-512 that no tuned
// row serves (Skylake's servers and later, Zen 4 and later): the portable loops of
// core/elementwise.h, compiled for 512-bit vectors (core/CMakeLists.txt). -mavx512f brings FMA
// along; -ffp-contract=off keeps the compiler from fusing anything, so that the loops give the
// portable bits.
//
// No vector phase of its own: with AVX-512 BW the compiler widens, narrows and multiplies bytes in
// single operations, where AVX2 needed the lane-by-lane phase of core/avx2/elementwise.cpp.
#include "core/elementwise.h"

namespace zevra::avx512 {

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(core::PlainLoop, true)

} // namespace zevra::avx512
