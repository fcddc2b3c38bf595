// SPDX-License-Identifier: BSD-3-Clause
// The description of a processor as dispatch needs it.
#pragma once

#include "cpu/processor_info.h"
#include "cpu/processor_reader.h"

namespace zevra {

// Identification, then the preference chain of the microarchitecture found: everything selection
// reads. zevLibrary_Init describes the running processor; tools and tests describe recorded ones.
void describeProcessor(const ProcessorReader& reader, ProcessorInfo& info);

} // namespace zevra
