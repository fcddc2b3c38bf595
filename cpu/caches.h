// SPDX-License-Identifier: BSD-3-Clause
// Cache hierarchy: what each source of cache information contributes. Identification reads the
// sources in a fixed order (CLFLUSH line, leaf-2 descriptors, leaf 4, AMD leaves 0x80000005,
// 0x80000006 and 0x8000001D) and each one overwrites what the earlier ones found.
#pragma once

#include <cstdint>

#include "cpu/processor_reader.h"
#include "cpu/processor_info.h"
#include "zevra.h"

namespace zevra {

// Leaf 1 EBX bits 15-8 count the CLFLUSH line in 8-byte units.
void applyClflushLine(uint32_t leaf1Ebx, CacheHierarchy& caches);

// One leaf-2 descriptor byte; a byte that the table does not list changes nothing.
void applyCacheDescriptor(uint8_t descriptor, zevCpuVendor vendor, const CpuSignature& signature, CacheHierarchy& caches);

// One result of leaf 2. In the first result the low byte of EAX is the number of results, not a
// descriptor; a register with bit 31 set carries no descriptors.
void applyCacheDescriptors(const CpuidRegisters& leaf2, bool firstResult, zevCpuVendor vendor,
                           const CpuSignature& signature, CacheHierarchy& caches);

// The number of leaf-2 results to process, from the first result's EAX.
constexpr uint32_t cacheDescriptorResults(uint32_t leaf2Eax)
{
    return leaf2Eax & 0xFF;
}

// One subleaf of leaf 4 (deterministic cache parameters). Returns false for the subleaf of type
// 0, which ends the list.
bool applyDeterministicCache(const CpuidRegisters& leaf4, CacheHierarchy& caches);

// AMD leaf 0x80000005: the level-1 data (ECX) and instruction (EDX) caches.
void applyAmdLevel1Caches(const CpuidRegisters& leaf, CacheHierarchy& caches);

// Leaf 0x80000006: the level-2 cache (any vendor; on Intel only when nothing else found its size)
// and, on AMD, the level-3 cache.
void applyExtendedLevel2Cache(const CpuidRegisters& leaf, zevCpuVendor vendor, CacheHierarchy& caches);

// AMD's 4-bit associativity code of leaf 0x80000006; 255 for fully associative.
uint8_t decodeAmdAssociativity(uint32_t code);

// One subleaf of AMD leaf 0x8000001D (cache topology). Returns false for type 0, the end.
bool applyAmdCacheTopology(const CpuidRegisters& leaf, CacheHierarchy& caches);

// Leaves 4 and 0x8000001D list at most 7 levels of 3 types; a processor that goes on past this
// many subleaves without reporting the end repeats itself, so the walk stops there.
inline constexpr uint32_t cacheSubleafLimit = 64;

} // namespace zevra
