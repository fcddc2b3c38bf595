// SPDX-License-Identifier: BSD-3-Clause
// The real processor behind the identification seam.
#include <cpuid.h>

#include "cpu/processor_reader.h"
#include "platform/platform.h"

namespace zevra {
namespace {

CpuidRegisters readCpuid(const void*, uint32_t leaf, uint32_t subleaf)
{
    CpuidRegisters r;
    // __cpuid_count issues CPUID unconditionally: every x86-64 processor has it, and leaves above
    // the maximum answer with whatever the processor answers (identification checks the range).
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

uint64_t readXcr(const void*, uint32_t index)
{
    // XGETBV by its encoding, so that this file needs no -mxsave.
    uint32_t eax, edx;
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(eax), "=d"(edx) : "c"(index));
    return (uint64_t(edx) << 32) | eax;
}

uint32_t readLogicalProcessorCount(const void*)
{
    return platform::logicalProcessorCount();
}

constexpr ProcessorReader running{readCpuid, readXcr, readLogicalProcessorCount, nullptr};

} // namespace

const ProcessorReader& runningProcessor()
{
    return running;
}

} // namespace zevra
