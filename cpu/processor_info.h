// SPDX-License-Identifier: BSD-3-Clause
// ProcessorInfo: the library's one description of the processor it runs on.
#pragma once

#include <cstdint>

#include "base/hidden.h"
#include "base/text.h"
#include "zevra.h"

namespace zevra {

// CPUID leaf 1 EAX, decoded. 0xFF in a byte field means "not read yet".
struct CpuSignature {
    uint16_t model;  // display model: extendedModel * 16 + baseModel
    uint16_t family; // display family: baseFamily + extendedFamily
    uint8_t baseModel;
    uint8_t baseFamily;
    uint8_t stepping;
    uint8_t extendedModel;
    uint8_t extendedFamily;
    uint8_t processorType;
};

inline constexpr CpuSignature unreadSignature{0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct CacheInfo {
    uint32_t size;         // bytes; 0 when no source describes the cache
    uint16_t lineSize;     // bytes
    uint8_t associativity; // ways; 255 fully associative; 0 unknown or disabled
    uint8_t unified;       // 1 if it holds both instructions and data
};

struct CacheHierarchy {
    CacheInfo level0Instruction; // no x86 source describes level 0
    CacheInfo level0Data;
    CacheInfo level1Instruction;
    CacheInfo level1Data;
    CacheInfo level2;
    CacheInfo level3;
    uint32_t traceCacheSize; // micro-operations
    uint32_t traceCacheAssociativity;
    uint16_t prefetchSize; // bytes
    uint16_t clflushLineSize; // bytes
};

struct ProcessorInfo {
    CpuSignature signature;
    uint64_t isaFeatures;
    uint64_t simdFeatures;
    uint64_t systemFeatures;
    uint64_t extensionFeatures; // bits of ExtensionFeature (cpu/features.h), never reported
    zevCpuVendor vendor;
    zevCpuMicroarchitecture microarchitecture;
    uint32_t logicalCoresCount;
    // Zero-terminated list of the generations whose kernels this processor runs, best first;
    // null before identification.
    const zevCpuMicroarchitecture* preferenceChain;
    TextSpan modelName;
    CacheHierarchy caches;
    TextSpan fullName;
    char brandBuffer[48];      // the raw brand string, normalised into the model name
    char fullNameBuffer[128];  // vendor text, a space, the model name
};

// What a processor looks like before identification: everything zero, the signature unread.
constexpr ProcessorInfo unidentifiedProcessor()
{
    ProcessorInfo info{};
    info.signature = unreadSignature;
    return info;
}

// The library's own description, written only by zevLibrary_Init, through publishProcessorInfo.
// Readers that may run beside a zevLibrary_Init load its fields with relaxed loads (base/shared_fields.h).
ZEVRA_HIDDEN extern constinit ProcessorInfo processorInfo;

// Stores a finished description into shared, field by field with relaxed atomic stores, the names
// pointing into shared's own buffers. Another thread may store the same description at the same
// time, and readers may load any field meanwhile: each one sees either value, never a torn one.
void publishProcessorInfo(const ProcessorInfo& description, ProcessorInfo& shared);

} // namespace zevra
