// SPDX-License-Identifier: BSD-3-Clause
// The one seam through which identification learns about the machine: CPUID, XGETBV and the
// operating system's count of logical processors. The running processor answers with the real
// instructions; tests and tools put a recorded processor in its place.
#pragma once

#include <cstdint>

namespace zevra {

struct CpuidRegisters {
    uint32_t eax, ebx, ecx, edx;
};

struct ProcessorReader {
    CpuidRegisters (*readCpuid)(const void* context, uint32_t leaf, uint32_t subleaf);
    uint64_t (*readXcr)(const void* context, uint32_t index);     // XGETBV; only called when OSXSAVE is set
    uint32_t (*readLogicalProcessorCount)(const void* context);   // 0 when the system does not say
    const void* context;

    CpuidRegisters cpuid(uint32_t leaf, uint32_t subleaf = 0) const { return readCpuid(context, leaf, subleaf); }
    uint64_t xgetbv(uint32_t index) const { return readXcr(context, index); }
    uint32_t logicalProcessorCount() const { return readLogicalProcessorCount(context); }
};

// The processor this code runs on.
const ProcessorReader& runningProcessor();

} // namespace zevra
