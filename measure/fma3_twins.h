// SPDX-License-Identifier: BSD-3-Clause
// The FMA3 twins of the Bulldozer kernels (zevra_bulldozer_kernels in cmake/kernel_groups.cmake):
// every export is declared weak in zevra::bulldozer_fma3, so that the twin of an export is its
// namesake there, and null where the export has no Bulldozer kernel or the program does not link
// the twins (the objects of zevra_fma3_twins(): zevra_kernel_twins of the top-level
// CMakeLists.txt, and the tests' own beside them). Null only in ELF programs: Windows' objects
// have no undefined weak symbols, so a Windows program names the twins of Bulldozer kernels only.
#pragma once

#include "base/computational_exports.h"

namespace zevra::bulldozer_fma3 {
#define ZEVRA_DECLARE_TWIN(name, ...) [[gnu::weak]] decltype(::name) name;
ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_DECLARE_TWIN)
#undef ZEVRA_DECLARE_TWIN
} // namespace zevra::bulldozer_fma3
