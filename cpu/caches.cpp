// SPDX-License-Identifier: BSD-3-Clause
#include "cpu/caches.h"

#include "cpu/register_bits.h"

namespace zevra {
namespace {

// Translates raw CPUID register values into sizes, line lengths and associativities in a
// CacheHierarchy that the caller owns and passes to each step. Descriptor bytes are looked up in a
// fixed table, while the other leaves are decoded from bit fields and, for the topology leaves,
// multiplied out into a size. A step writes its findings over what is already there, so the order
// of the calls decides which source wins. The two functions that take one subleaf at a time return
// false at the end of the list, which tells the caller to stop walking.
constexpr uint32_t KB = 1024, MB = 1024 * KB;
// Shares the associativity byte with real way counts, so both the leaf-4 path and the AMD code
// table must report this same value.
constexpr uint8_t fullyAssociative = 255;

enum class Target : uint8_t { L1Instruction, L1Data, L2, L3, Trace, Prefetch };

// A leaf-2 descriptor: size in bytes (µops for the trace cache, bytes for prefetch), ways and line.
struct Descriptor {
    uint8_t code;
    Target target;
    uint32_t size;
    uint8_t ways;
    // Zero for the trace cache and prefetch entries, whose cases in apply never read it.
    uint16_t line;
};

using enum Target;

// Searched from the start by code, one entry per code. Codes 0x49 and 0x80 are absent because
// applyCacheDescriptor handles them before it reaches the table; an entry for either here would
// never be used.
constexpr Descriptor descriptors[] = {
    {0x06, L1Instruction, 8 * KB, 4, 32},  {0x08, L1Instruction, 16 * KB, 4, 32},
    {0x09, L1Instruction, 32 * KB, 4, 64}, {0x30, L1Instruction, 32 * KB, 8, 64},

    {0x0A, L1Data, 8 * KB, 2, 32},  {0x0C, L1Data, 16 * KB, 4, 32}, {0x0D, L1Data, 16 * KB, 4, 64},
    {0x0E, L1Data, 24 * KB, 6, 64}, {0x2C, L1Data, 32 * KB, 8, 64}, {0x60, L1Data, 16 * KB, 8, 64},
    {0x66, L1Data, 8 * KB, 4, 64},  {0x67, L1Data, 16 * KB, 4, 64}, {0x68, L1Data, 32 * KB, 4, 64},

    {0x21, L2, 256 * KB, 8, 64}, {0x39, L2, 128 * KB, 4, 64}, {0x3A, L2, 192 * KB, 6, 64},
    {0x3B, L2, 128 * KB, 2, 64}, {0x3C, L2, 256 * KB, 4, 64}, {0x3D, L2, 384 * KB, 6, 64},
    {0x3E, L2, 512 * KB, 4, 64}, {0x41, L2, 128 * KB, 4, 32}, {0x42, L2, 256 * KB, 4, 32},
    {0x43, L2, 512 * KB, 4, 32}, {0x44, L2, 1 * MB, 4, 32},   {0x45, L2, 2 * MB, 4, 32},
    {0x48, L2, 3 * MB, 12, 64},  {0x4E, L2, 6 * MB, 24, 64},  {0x78, L2, 1 * MB, 4, 64},
    {0x79, L2, 128 * KB, 8, 64}, {0x7A, L2, 256 * KB, 8, 64}, {0x7B, L2, 512 * KB, 8, 64},
    {0x7C, L2, 1 * MB, 8, 64},   {0x7D, L2, 2 * MB, 8, 64},   {0x7F, L2, 512 * KB, 2, 64},
    {0x82, L2, 256 * KB, 8, 32}, {0x83, L2, 512 * KB, 8, 32}, {0x84, L2, 1 * MB, 8, 32},
    {0x85, L2, 2 * MB, 8, 32},   {0x86, L2, 512 * KB, 4, 64}, {0x87, L2, 1 * MB, 8, 64},

    {0x22, L3, 512 * KB, 4, 64},  {0x23, L3, 1 * MB, 8, 64},    {0x25, L3, 2 * MB, 8, 64},
    {0x29, L3, 4 * MB, 8, 64},    {0x46, L3, 4 * MB, 4, 64},    {0x47, L3, 8 * MB, 8, 64},
    {0x4A, L3, 6 * MB, 12, 64},   {0x4B, L3, 8 * MB, 16, 64},   {0x4C, L3, 12 * MB, 12, 64},
    {0x4D, L3, 16 * MB, 16, 64},  {0xD0, L3, 512 * KB, 4, 64},  {0xD1, L3, 1 * MB, 4, 64},
    {0xD2, L3, 2 * MB, 4, 64},    {0xD6, L3, 1 * MB, 8, 64},    {0xD7, L3, 2 * MB, 8, 64},
    {0xD8, L3, 4 * MB, 8, 64},    {0xDC, L3, 1536 * KB, 12, 64}, {0xDD, L3, 3 * MB, 12, 64},
    {0xDE, L3, 6 * MB, 12, 64},   {0xE2, L3, 2 * MB, 16, 64},   {0xE3, L3, 4 * MB, 16, 64},
    {0xE4, L3, 8 * MB, 16, 64},   {0xEA, L3, 12 * MB, 24, 64},  {0xEB, L3, 18 * MB, 24, 64},
    {0xEC, L3, 24 * MB, 24, 64},

    {0x70, Trace, 12288, 8, 0}, {0x71, Trace, 16384, 8, 0}, {0x72, Trace, 32768, 8, 0}, {0x73, Trace, 65536, 8, 0},

    {0xF0, Prefetch, 64, 0, 0}, {0xF1, Prefetch, 128, 0, 0},
};

// Two descriptors mean different caches on different processors.
constexpr uint8_t descriptorL2OrL3 = 0x49;    // level 3 on the Intel family 15 model 6, else level 2
constexpr Descriptor descriptor49 = {descriptorL2OrL3, L2, 4 * MB, 16, 64};
constexpr uint8_t descriptorCyrixL1 = 0x80;   // Cyrix: a unified level 1; everyone else: level 2
constexpr Descriptor descriptor80Cyrix = {descriptorCyrixL1, L1Data, 16 * KB, 4, 16};
constexpr Descriptor descriptor80 = {descriptorCyrixL1, L2, 512 * KB, 8, 64};

// Replaces the whole record, so nothing from an earlier source survives. The line comes before the
// ways here, the reverse of their order in Descriptor.
void set(CacheInfo& cache, uint32_t size, uint16_t line, uint8_t ways, uint8_t unified)
{
    cache = {size, line, ways, unified};
}

// Level-1 descriptors describe split caches; levels 2 and 3 are unified.
void apply(const Descriptor& d, Target target, CacheHierarchy& caches)
{
    switch (target) {
    case L1Instruction: set(caches.level1Instruction, d.size, d.line, d.ways, 0); break;
    case L1Data: set(caches.level1Data, d.size, d.line, d.ways, 0); break;
    case L2: set(caches.level2, d.size, d.line, d.ways, 1); break;
    case L3: set(caches.level3, d.size, d.line, d.ways, 1); break;
    case Trace:
        caches.traceCacheSize = d.size;
        caches.traceCacheAssociativity = d.ways;
        break;
    // The narrowing loses nothing: the table's prefetch sizes are 64 and 128.
    case Prefetch: caches.prefetchSize = uint16_t(d.size); break;
    }
}

} // namespace

void applyClflushLine(uint32_t leaf1Ebx, CacheHierarchy& caches)
{
    // A field of 8 gives 64 bytes. The largest, 255, gives 2040, which still fits 16 bits.
    caches.clflushLineSize = uint16_t(bits(leaf1Ebx, 15, 8) * 8);
}

void applyCacheDescriptor(uint8_t code, zevCpuVendor vendor, const CpuSignature& signature, CacheHierarchy& caches)
{
    if (code == descriptorL2OrL3) {
        const bool family15Model6 = vendor == zevCpuVendorIntel && signature.family == 15 && signature.model == 6;
        apply(descriptor49, family15Model6 ? L3 : L2, caches);
    } else if (code == descriptorCyrixL1) {
        if (vendor == zevCpuVendorCyrix) {
            // One 16 KB cache for both instructions and data.
            set(caches.level1Instruction, descriptor80Cyrix.size, descriptor80Cyrix.line, descriptor80Cyrix.ways, 1);
            set(caches.level1Data, descriptor80Cyrix.size, descriptor80Cyrix.line, descriptor80Cyrix.ways, 1);
        } else {
            apply(descriptor80, L2, caches);
        }
    } else {
        // A code without an entry, such as the padding byte 0, falls out of the loop and leaves
        // the hierarchy as it was.
        for (const Descriptor& d : descriptors)
            if (d.code == code) {
                apply(d, d.target, caches);
                return;
            }
    }
}

void applyCacheDescriptors(const CpuidRegisters& leaf2, bool firstResult, zevCpuVendor vendor,
                           const CpuSignature& signature, CacheHierarchy& caches)
{
    const uint32_t registers[] = {leaf2.eax, leaf2.ebx, leaf2.ecx, leaf2.edx};
    // Registers go from EAX to EDX and bytes from lowest to highest, so when two descriptors name
    // the same target the later one stays.
    for (int r = 0; r < 4; ++r) {
        if (bit(registers[r], 31))
            continue;
        // Only the low byte of the first result's EAX is skipped; in later results that byte is
        // decoded like the others.
        const int first = (r == 0 && firstResult) ? 1 : 0; // the count, not a descriptor
        for (int byte = first; byte < 4; ++byte)
            applyCacheDescriptor(uint8_t(registers[r] >> (8 * byte)), vendor, signature, caches);
    }
}

namespace {

// Leaf 4 and AMD's leaf 0x8000001D describe a cache in the same register layout.
struct CacheParameters {
    enum Type : uint32_t { none = 0, data = 1, instruction = 2, unified = 3 };
    uint32_t type, level, ways, partitions, line, sets;
    bool fullyAssociative;
};

// The hardware stores ways, partitions, line and sets each less one, hence the additions. EBX
// 0x01C0003F with ECX 63 decodes to 8 ways, 1 partition, 64-byte lines and 64 sets, which multiply
// to 32 KB. The initialisers must follow the order of the struct's fields.
CacheParameters decodeCacheParameters(const CpuidRegisters& r)
{
    return {bits(r.eax, 4, 0),           bits(r.eax, 7, 5),          bits(r.ebx, 31, 22) + 1,
            bits(r.ebx, 21, 12) + 1,     bits(r.ebx, 11, 0) + 1,     r.ecx + 1,
            bit(r.eax, 9)};
}

} // namespace

bool applyDeterministicCache(const CpuidRegisters& leaf4, CacheHierarchy& caches)
{
    using enum CacheParameters::Type;
    const CacheParameters p = decodeCacheParameters(leaf4);
    if (p.type == none)
        return false;
    // In 32 bits, as the hardware fields allow: no cache comes near 4 GB.
    const uint32_t size = p.ways * p.partitions * p.line * p.sets;
    const uint8_t associativity = p.fullyAssociative ? fullyAssociative : uint8_t(p.ways);
    const CacheInfo split{size, uint16_t(p.line), associativity, 0};
    // A unified level-1 cache is written to both the instruction and the data record, each with
    // its full size, so the two must not be added together.
    const CacheInfo shared{size, uint16_t(p.line), associativity, 1};

    if (p.level == 1 && p.type == data)
        caches.level1Data = split;
    else if (p.level == 1 && p.type == instruction)
        caches.level1Instruction = split;
    else if (p.level == 1 && p.type == unified)
        caches.level1Instruction = caches.level1Data = shared;
    else if (p.level == 2 && p.type == unified)
        caches.level2 = shared;
    else if (p.level == 3 && p.type == unified)
        caches.level3 = shared;
    // Also true for a cache that matched no branch, such as one of level 4: it is ignored, but the
    // subleaves after it must still be read.
    return true;
}

// Leaves the unified flags as earlier sources set them. As an example, ECX 0x40020140 gives a data
// cache of 64 KB, 2 ways and 64-byte lines; bits 15-8 are not used.
void applyAmdLevel1Caches(const CpuidRegisters& leaf, CacheHierarchy& caches)
{
    // Size in KB in bits 31-24, ways in 23-16 (0xFF already meaning fully associative), line in 7-0.
    const auto describe = [](uint32_t r, CacheInfo& cache) {
        cache.size = bits(r, 31, 24) * KB;
        cache.associativity = uint8_t(bits(r, 23, 16));
        cache.lineSize = uint16_t(bits(r, 7, 0));
    };
    describe(leaf.ecx, caches.level1Data);
    describe(leaf.edx, caches.level1Instruction);
}

uint8_t decodeAmdAssociativity(uint32_t code)
{
    // Codes 3, 5, 7 and 9 are reserved.
    constexpr uint8_t ways[16] = {0, 1, 2, 0, 4, 0, 8, 0, 16, 0, 32, 48, 64, 96, 128, fullyAssociative};
    // The mask keeps the index inside the table whatever the caller passes. Code 6 means 8 ways,
    // code 8 means 16, and a reserved code yields 0.
    return ways[code & 0xF];
}

// For Intel this has to run after the descriptors and leaf 4, since it checks whether they found a
// level-2 size. ECX 0x02006140 reads as 512 KB, associativity code 6 (8 ways) and 64-byte lines.
void applyExtendedLevel2Cache(const CpuidRegisters& leaf, zevCpuVendor vendor, CacheHierarchy& caches)
{
    // Intel documents this leaf's level-2 fields too, but leaf 4 and the descriptors describe its
    // caches better: the leaf only fills a size they left empty.
    if (vendor == zevCpuVendorIntel && caches.level2.size != 0)
        return;
    caches.level2.size = bits(leaf.ecx, 31, 16) * KB;
    caches.level2.associativity = decodeAmdAssociativity(bits(leaf.ecx, 15, 12));
    caches.level2.lineSize = uint16_t(bits(leaf.ecx, 7, 0));
    if (vendor == zevCpuVendorAMD) {
        // Level 3 is counted in units of 512 KB, unlike level 2 above: a field of 16 means 8 MB.
        caches.level3.size = bits(leaf.edx, 31, 18) * 512 * KB;
        caches.level3.associativity = decodeAmdAssociativity(bits(leaf.edx, 15, 12));
        caches.level3.lineSize = uint16_t(bits(leaf.edx, 7, 0));
    }
}

bool applyAmdCacheTopology(const CpuidRegisters& leaf, CacheHierarchy& caches)
{
    using enum CacheParameters::Type;
    const CacheParameters p = decodeCacheParameters(leaf);
    if (p.type == none)
        return false;
    // Unlike in leaf 4, a unified level-1 cache has no match here and is passed over, as are
    // levels above 3.
    CacheInfo* cache = p.level == 1 && p.type == data          ? &caches.level1Data
                       : p.level == 1 && p.type == instruction ? &caches.level1Instruction
                       : p.level == 2 && p.type == unified     ? &caches.level2
                       : p.level == 3 && p.type == unified     ? &caches.level3
                                                               : nullptr;
    if (cache) {
        // Sets x line x ways: unlike leaf 4, the partition count is left out, and so are the
        // fully-associative bit and the unified flag.
        cache->size = p.sets * p.line * p.ways;
        cache->lineSize = uint16_t(p.line);
        cache->associativity = uint8_t(p.ways);
    }
    // True even when the cache was passed over, because only type none ends the list.
    return true;
}

} // namespace zevra
