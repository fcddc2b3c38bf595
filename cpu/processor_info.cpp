// SPDX-License-Identifier: BSD-3-Clause
#include "cpu/processor_info.h"

#include <cstdint>

#include "base/shared_fields.h"

namespace zevra {

// Holds the shared processor record and copies a finished description into it. Overloads of store
// break structures and arrays down to single values, each written atomically, while name pointers
// are first moved to the shared buffers. Initialisation happens at compile time, so even code
// running before other static initialisers finds the unidentified state.
constinit ProcessorInfo processorInfo = unidentifiedProcessor();

namespace {

template <class T>
void store(T& field, T value)
{
    relaxedStore(field, value);
}

template <std::size_t N>
void store(char (&field)[N], const char (&value)[N])
{
    // Copies all N characters without stopping at a zero, since a name's extent comes from its
    // length.
    for (std::size_t i = 0; i < N; ++i)
        relaxedStore(field[i], value[i]);
}

void store(CpuSignature& field, const CpuSignature& value)
{
    store(field.model, value.model);
    store(field.family, value.family);
    store(field.baseModel, value.baseModel);
    store(field.baseFamily, value.baseFamily);
    store(field.stepping, value.stepping);
    store(field.extendedModel, value.extendedModel);
    store(field.extendedFamily, value.extendedFamily);
    store(field.processorType, value.processorType);
}

// Must stay declared before the CacheHierarchy overload, whose calls would otherwise choose the
// generic template and pass a whole CacheInfo to relaxedStore.
void store(CacheInfo& field, const CacheInfo& value)
{
    store(field.size, value.size);
    store(field.lineSize, value.lineSize);
    store(field.associativity, value.associativity);
    store(field.unified, value.unified);
}

void store(CacheHierarchy& field, const CacheHierarchy& value)
{
    for (CacheInfo CacheHierarchy::*level : {&CacheHierarchy::level0Instruction, &CacheHierarchy::level0Data,
                                             &CacheHierarchy::level1Instruction, &CacheHierarchy::level1Data,
                                             &CacheHierarchy::level2, &CacheHierarchy::level3})
        store(field.*level, value.*level);
    store(field.traceCacheSize, value.traceCacheSize);
    store(field.traceCacheAssociativity, value.traceCacheAssociativity);
    store(field.prefetchSize, value.prefetchSize);
    store(field.clflushLineSize, value.clflushLineSize);
}

// A name points into a buffer of the description it belongs to, or at constant text; moved into
// another record, a name in a buffer must point into that record's buffer.
TextSpan rebased(TextSpan name, const char* fromBuffer, const char* toBuffer, std::size_t size)
{
    // Compared as integers, because ordering pointers into unrelated arrays has no specified
    // result.
    const auto at = reinterpret_cast<std::uintptr_t>(name.text);
    const auto from = reinterpret_cast<std::uintptr_t>(fromBuffer);
    // The offset is kept: with a 48-byte buffer at 1000, a name at 1006 moves to toBuffer + 6,
    // while one at 1048 is outside and stays unchanged.
    if (at >= from && at < from + size)
        name.text = toBuffer + (at - from);
    return name;
}

// The text first, then the length, which publishes it: a reader that sees the new length sees
// the text it covers.
void store(TextSpan& field, TextSpan value)
{
    store(field.text, value.text);
    releaseStore(field.length, value.length);
}

} // namespace

void publishProcessorInfo(const ProcessorInfo& description, ProcessorInfo& shared)
{
    // Both buffers are tried for either name: without vendor text the full name is the model name
    // itself and may point into brandBuffer. Constant text matches neither and passes through.
    const auto inShared = [&](TextSpan name) {
        name = rebased(name, description.brandBuffer, shared.brandBuffer, sizeof shared.brandBuffer);
        return rebased(name, description.fullNameBuffer, shared.fullNameBuffer, sizeof shared.fullNameBuffer);
    };
    store(shared.signature, description.signature);
    store(shared.isaFeatures, description.isaFeatures);
    store(shared.simdFeatures, description.simdFeatures);
    store(shared.systemFeatures, description.systemFeatures);
    store(shared.extensionFeatures, description.extensionFeatures);
    store(shared.vendor, description.vendor);
    store(shared.microarchitecture, description.microarchitecture);
    store(shared.logicalCoresCount, description.logicalCoresCount);
    // Only the pointer is copied, so the list must outlive the shared record.
    store(shared.preferenceChain, description.preferenceChain);
    store(shared.caches, description.caches);
    // The text before the names that cover it.
    store(shared.brandBuffer, description.brandBuffer);
    store(shared.fullNameBuffer, description.fullNameBuffer);
    // The release store of each length also orders the buffer bytes written above, so these two
    // calls must stay after both buffer copies.
    store(shared.modelName, inShared(description.modelName));
    store(shared.fullName, inShared(description.fullName));
}

} // namespace zevra
