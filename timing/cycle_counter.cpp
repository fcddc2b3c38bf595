// SPDX-License-Identifier: BSD-3-Clause
// zevLibrary_GetCpuCyclesAcquire, zevLibrary_GetCpuCyclesRelease.
#include "base/shared_fields.h"
#include "cpu/processor_info.h"
#include "timing/cycle_counter.h"

// Before zevLibrary_Init the ISA mask is 0 and the release side takes the CPUID path, which every
// x86-64 processor has.
extern "C" zevStatus zevLibrary_GetCpuCyclesAcquire(zev64u* state)
{
    return zevra::acquireCycles<zevra::TimeStampCounter>(state);
}

extern "C" zevStatus zevLibrary_GetCpuCyclesRelease(zev64u* state, zev64u* cycles)
{
    return zevra::releaseCycles<zevra::TimeStampCounter>(zevra::relaxedLoad(zevra::processorInfo.isaFeatures), state, cycles);
}
