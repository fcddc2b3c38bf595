// SPDX-License-Identifier: BSD-3-Clause
// The slots: the implementation each computational export jumps to.
#pragma once

#include "base/computational_exports.h"
#include "base/hidden.h"
#include "cpu/processor_info.h"

namespace zevra {

struct Slots {
#define ZEVRA_SLOT(name, ...) decltype(&::name) name;
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_SLOT)
#undef ZEVRA_SLOT
};

// The library's own slots. They start out at the portable implementations, so that an export
// called before zevLibrary_Init still computes the right result; zevLibrary_Init then points
// each one at the best implementation for the processor. The entry points know the slots by
// their assembly name; hidden, so that they reach them directly, not through the offset table.
ZEVRA_HIDDEN extern constinit Slots slots asm("zevra_slots");

// Runs selection on every export's table, in the order of the export list.
void selectImplementations(const ProcessorInfo& processor, Slots& slots);

} // namespace zevra
