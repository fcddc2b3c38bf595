// SPDX-License-Identifier: BSD-3-Clause
// The portable element-wise Core functions: the loops of core/elementwise.h, compiled for baseline
// x86-64. They define every element-wise result; every kernel gives the same bits.
#include "core/elementwise.h"

namespace zevra::portable {

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(core::PlainLoop, true)

} // namespace zevra::portable
