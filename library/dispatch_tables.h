// SPDX-License-Identifier: BSD-3-Clause
// The dispatch table of every computational export, named after the export.
#pragma once

#include "base/computational_exports.h"
#include "library/dispatch.h"

namespace zevra::tables {

#define ZEVRA_DECLARE_TABLE(name, ...) extern const DispatchTable<decltype(::name)> name;
ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_TABLE)
#undef ZEVRA_DECLARE_TABLE

} // namespace zevra::tables
