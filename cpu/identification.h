// SPDX-License-Identifier: BSD-3-Clause
// Processor identification: fills a ProcessorInfo from what a ProcessorReader reports.
#pragma once

#include "cpu/processor_reader.h"
#include "cpu/processor_info.h"

namespace zevra {

// Runs every step of identification in its fixed order. Feature bits are ORed into the masks
// already there, so a repeated identification of the same processor gives the same record.
// Everything but the preference chain: which generations' kernels a microarchitecture may run
// belongs to dispatch, which stores the chain afterwards (describeProcessor in library/).
void identifyProcessor(const ProcessorReader& reader, ProcessorInfo& info);

} // namespace zevra
