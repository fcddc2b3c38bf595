// Processor identification: fills a ProcessorInfo from what a ProcessorReader reports.
#pragma once

#include "cpu/processor_reader.h"
#include "library/processor_info.h"

namespace zevra {

// Runs every step of identification in its fixed order. Feature bits are ORed into the masks
// already there, so a repeated identification of the same processor gives the same record.
void identifyProcessor(const ProcessorReader& reader, ProcessorInfo& info);

} // namespace zevra
