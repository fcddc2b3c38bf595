// SPDX-License-Identifier: BSD-3-Clause
// Identification: every CPUID and XGETBV read happens here, through the reader, in the fixed
// order of the steps; what the registers mean is decided by the decoding functions.
#include "cpu/identification.h"

#include "cpu/caches.h"
#include "cpu/features.h"
#include "cpu/microarchitecture.h"
#include "cpu/processor_name.h"
#include "cpu/register_bits.h"
#include "cpu/vendor.h"

namespace zevra {
namespace {

constexpr uint32_t extendedRangeLeaf = 0x80000000;
constexpr uint32_t extendedFeaturesLeaf = 0x80000001;
constexpr uint32_t amdLevel1CacheLeaf = 0x80000005;
constexpr uint32_t extendedLevel2CacheLeaf = 0x80000006;
constexpr uint32_t amdCacheTopologyLeaf = 0x8000001D;
constexpr uint32_t padlockRangeLeaf = 0xC0000000;
constexpr uint32_t padlockFeaturesLeaf = 0xC0000001;
constexpr int topologyExtensionsBit = 22; // leaf 0x80000001 ECX: leaf 0x8000001D is valid

struct Ranges {
    uint32_t maxBasic;
    uint32_t maxExtended; // 0 when the processor has no extended leaves
};

void detectCaches(const ProcessorReader& reader, zevCpuVendor vendor, const CpuSignature& signature, Ranges ranges,
                  CacheHierarchy& caches)
{
    if (ranges.maxBasic >= 1)
        applyClflushLine(reader.cpuid(1).ebx, caches);

    if (ranges.maxBasic >= 2) {
        CpuidRegisters result = reader.cpuid(2);
        const uint32_t results = cacheDescriptorResults(result.eax);
        for (uint32_t processed = 0; processed < results; ++processed) {
            if (processed > 0)
                result = reader.cpuid(2);
            applyCacheDescriptors(result, processed == 0, vendor, signature, caches);
        }
    }

    if (ranges.maxBasic >= 4)
        for (uint32_t subleaf = 0; subleaf < cacheSubleafLimit; ++subleaf)
            if (!applyDeterministicCache(reader.cpuid(4, subleaf), caches))
                break;

    if (ranges.maxExtended >= amdLevel1CacheLeaf && vendor == zevCpuVendorAMD)
        applyAmdLevel1Caches(reader.cpuid(amdLevel1CacheLeaf), caches);

    if (ranges.maxExtended >= extendedLevel2CacheLeaf)
        applyExtendedLevel2Cache(reader.cpuid(extendedLevel2CacheLeaf), vendor, caches);

    if (ranges.maxExtended >= amdCacheTopologyLeaf && vendor == zevCpuVendorAMD &&
        bit(reader.cpuid(extendedFeaturesLeaf).ecx, topologyExtensionsBit))
        for (uint32_t subleaf = 0; subleaf < cacheSubleafLimit; ++subleaf)
            if (!applyAmdCacheTopology(reader.cpuid(amdCacheTopologyLeaf, subleaf), caches))
                break;
}

FeatureMasks detectFeatures(const ProcessorReader& reader, Ranges ranges)
{
    FeatureLeaves leaves{};
    if (ranges.maxBasic >= 1) {
        const CpuidRegisters leaf1 = reader.cpuid(1);
        leaves.leaf1Ecx = leaf1.ecx;
        leaves.leaf1Edx = leaf1.edx;
    }
    if (ranges.maxBasic >= 7)
        leaves.leaf7Ebx = reader.cpuid(7, 0).ebx;
    if (ranges.maxExtended >= extendedFeaturesLeaf) {
        const CpuidRegisters extended1 = reader.cpuid(extendedFeaturesLeaf);
        leaves.extended1Ecx = extended1.ecx;
        leaves.extended1Edx = extended1.edx;
    }
    // Asked of every processor: Padlock units appear under more than one vendor string.
    if (reader.cpuid(padlockRangeLeaf).eax >= padlockFeaturesLeaf)
        leaves.padlockEdx = reader.cpuid(padlockFeaturesLeaf).edx;

    ExtendedStates states{};
    if (usesExtendedStates(leaves.leaf1Ecx)) {
        if (ranges.maxBasic >= 13) {
            const CpuidRegisters leaf13 = reader.cpuid(13, 0);
            states.supported = uint64_t(leaf13.edx) << 32 | leaf13.eax;
        }
        states.enabled = reader.xgetbv(0);
    }
    return decodeFeatures(leaves, states);
}

} // namespace

void identifyProcessor(const ProcessorReader& reader, ProcessorInfo& info)
{
    const LogicalProcessors processors = decodeLogicalProcessors(reader.logicalProcessorCount());
    info.logicalCoresCount = processors.count;
    info.systemFeatures |= processors.systemFeatures;

    const CpuidRegisters leaf0 = reader.cpuid(0);
    const Ranges ranges{leaf0.eax, decodeExtendedRange(reader.cpuid(extendedRangeLeaf).eax)};

    info.vendor = decodeVendor(leaf0.ebx, leaf0.edx, leaf0.ecx);

    // Without leaf 1 the signature keeps its not-yet-read values.
    if (ranges.maxBasic >= 1)
        info.signature = decodeSignature(reader.cpuid(1).eax);

    // A processor no rule knows keeps the code it had: 0 on the first identification.
    if (const zevCpuMicroarchitecture code = decodeMicroarchitecture(info.vendor, info.signature))
        info.microarchitecture = code;

    detectCaches(reader, info.vendor, info.signature, ranges, info.caches);

    // ORed in: a repeated identification finds the same bits and clears none.
    const FeatureMasks masks = detectFeatures(reader, ranges);
    info.isaFeatures |= masks.isa;
    info.simdFeatures |= masks.simd;
    info.systemFeatures |= masks.system;
    info.extensionFeatures |= masks.extensions;

    buildProcessorNames(reader, ranges.maxExtended, info.vendor, info);
}

} // namespace zevra
