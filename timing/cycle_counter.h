// SPDX-License-Identifier: BSD-3-Clause
// The cycle counter: an acquire call stores a start reading of the time-stamp counter in the
// caller's state, a release call takes the end reading and turns the pair into elapsed cycles.
//
// The state machine is written once over a Counter that supplies the two kinds of reading, so
// that tests can drive it with readings of their own; the library instantiates it with
// TimeStampCounter, the real instructions.
#pragma once

#include <cstdint>

#include "base/inline.h"
#include "base/memory.h"
#include "zevra.h"

namespace zevra {

// The instructions are inline assembly rather than intrinsics: CPUID is executed for its
// serialising effect alone, and an intrinsic whose results are unused may be dropped. The
// "memory" clobbers keep the compiler from moving the caller's state accesses across a reading.
struct TimeStampCounter {
    // CPUID waits until every earlier instruction has completed, so RDTSC cannot be executed
    // ahead of the code being measured.
    ZEVRA_ALWAYS_INLINE static uint64_t readAfterSerialising()
    {
        uint32_t eax = 0, ebx, ecx = 0, edx;
        __asm__ volatile("cpuid" : "+a"(eax), "=b"(ebx), "+c"(ecx), "=d"(edx) : : "memory");
        uint32_t low, high;
        __asm__ volatile("rdtsc" : "=a"(low), "=d"(high) : : "memory");
        return (uint64_t(high) << 32) | low;
    }

    // RDTSCP itself waits for the earlier instructions; the processor number it also returns in
    // ECX is not needed.
    ZEVRA_ALWAYS_INLINE static uint64_t readAfterCompletion()
    {
        uint32_t low, high, processor;
        __asm__ volatile("rdtscp" : "=a"(low), "=d"(high), "=c"(processor) : : "memory");
        return (uint64_t(high) << 32) | low;
    }
};

// Whether the release side may use RDTSCP: the processor description's ISA bit for it.
constexpr bool hasRdtscp(uint64_t isaFeatures)
{
    return (isaFeatures >> zevX86IsaFeatureRDTSCP) & 1;
}

// 0 in the state means idle, so a start reading of 0 is taken again. The state and the count may
// be at any address.
template <class Counter>
ZEVRA_ALWAYS_INLINE zevStatus acquireCycles(zev64u* state)
{
    if (!state)
        return zevStatusNullPointer;
    uint64_t start;
    do
        start = Counter::readAfterSerialising();
    while (start == 0);
    unalignedStore(state, start);
    return zevStatusOk;
}

// The end reading comes first, before the state is even loaded, so that the bookkeeping is not
// counted. The state is left idle whatever it held; an idle state yields no cycle count.
template <class Counter>
ZEVRA_ALWAYS_INLINE zevStatus releaseCycles(uint64_t isaFeatures, zev64u* state, zev64u* cycles)
{
    if (!state || !cycles)
        return zevStatusNullPointer;
    const uint64_t end = hasRdtscp(isaFeatures) ? Counter::readAfterCompletion() : Counter::readAfterSerialising();
    const uint64_t start = unalignedLoad(state);
    unalignedStore<zev64u>(state, 0);
    if (start == 0)
        return zevStatusInvalidState;
    unalignedStore<zev64u>(cycles, end - start); // wraps, like the counter itself
    return zevStatusOk;
}

} // namespace zevra
