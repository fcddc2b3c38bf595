#include "cpu/identification.h"

#include "library/dispatch.h"

namespace zevra {

void identifyProcessor(const ProcessorReader& reader, ProcessorInfo& info)
{
    const uint32_t processors = reader.logicalProcessorCount();
    info.logicalCoresCount = processors != 0 ? processors : 1;
    info.preferenceChain = preferenceChainOf(info.microarchitecture);
}

} // namespace zevra
