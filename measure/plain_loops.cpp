// SPDX-License-Identifier: BSD-3-Clause
// Compiled once per namespace of ZEVRA_PLAIN_LOOPS (measure/CMakeLists.txt), which
// ZEVRA_MEASURE_COPY names, with its instruction sets and the loop alignment the library's own
// code gets. core/elementwise.h is always inlined, so nothing built here is shared with a copy
// built for other instruction sets.
#include "measure/plain_loops.h"

#include "core/elementwise.h"

namespace zevra::measure::ZEVRA_MEASURE_COPY {

ZEVRA_DEFINE_ELEMENTWISE_FUNCTIONS(core::PlainLoop, false)

#define ZEVRA_PLAIN_ADDRESS(name, ...) name,
const PlainLoops loops = {ZEVRA_PLAIN_LOOP_FUNCTIONS(ZEVRA_PLAIN_ADDRESS)};
#undef ZEVRA_PLAIN_ADDRESS

} // namespace zevra::measure::ZEVRA_MEASURE_COPY
