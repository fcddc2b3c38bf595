// Vendor recognition and signature decoding: what CPUID leaves 0 and 1 say about who made the
// processor and which one it is.
#pragma once

#include <cstdint>

#include "cpu/processor_info.h"
#include "zevra.h"

namespace zevra {

// The vendor named by the twelve characters of leaf 0, in EBX, EDX, ECX; Unknown when no vendor
// string matches exactly.
zevCpuVendor decodeVendor(uint32_t ebx, uint32_t edx, uint32_t ecx);

// Leaf 1 EAX split into its fields. The display family and model add the extended fields
// whatever the base family: processors that follow the vendors' rules leave them zero where
// they do not apply.
CpuSignature decodeSignature(uint32_t eax);

// The maximum extended leaf from EAX of leaf 0x80000000. Below 0x80000000 the processor has no
// extended leaves at all and answers with something else, so the range is taken as 0 and every
// later test of an extended leaf against it fails.
constexpr uint32_t decodeExtendedRange(uint32_t eax)
{
    return eax >= 0x80000000u ? eax : 0;
}

} // namespace zevra
