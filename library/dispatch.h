// Dispatch: the candidate implementations of each computational export and the choice among them.
#pragma once

#include <cstdint>

#include "cpu/features.h"
#include "cpu/processor_info.h"
#include "library/generations.h"
#include "zevra.h"

namespace zevra {

// One candidate implementation of one export, with what the processor must offer to run it.
template <class Function>
struct DispatchEntry {
    Function* implementation;
    uint64_t isaFeatures;
    uint64_t simdFeatures;
    uint64_t systemFeatures;
    zevCpuMicroarchitecture microarchitecture; // the generation it is tuned for; 0 if portable
    uint64_t extensionFeatures;                // ExtensionFeature bits (cpu/features.h)
};

// A DispatchTable is a constant array of DispatchEntry rows: the tuned rows, then the generic row.
// The generic row runs the portable implementation; it is the only row whose requirements are all
// zero, and it ends the table: no count is stored.
template <class Function>
constexpr bool isGenericRow(const DispatchEntry<Function>& row)
{
    return row.microarchitecture == 0 && row.isaFeatures == 0 && row.simdFeatures == 0 && row.systemFeatures == 0 &&
           row.extensionFeatures == 0;
}

namespace features {
inline constexpr uint64_t SSE = ZEV_FEATURE_MASK(zevX86SimdFeatureSSE);
inline constexpr uint64_t SSE2 = ZEV_FEATURE_MASK(zevX86SimdFeatureSSE2);
inline constexpr uint64_t SSE3 = ZEV_FEATURE_MASK(zevX86SimdFeatureSSE3);
inline constexpr uint64_t SSE4_1 = ZEV_FEATURE_MASK(zevX86SimdFeatureSSE4_1);
inline constexpr uint64_t AVX = ZEV_FEATURE_MASK(zevX86SimdFeatureAVX);
inline constexpr uint64_t AVX2 = ZEV_FEATURE_MASK(zevX86SimdFeatureAVX2);
inline constexpr uint64_t FMA3 = ZEV_FEATURE_MASK(zevX86SimdFeatureFMA3);
inline constexpr uint64_t FMA4 = ZEV_FEATURE_MASK(zevX86SimdFeatureFMA4);
inline constexpr uint64_t OsSSE = ZEV_FEATURE_MASK(zevX86SystemFeatureSSE); // XMM state saved
inline constexpr uint64_t OsAVX = ZEV_FEATURE_MASK(zevX86SystemFeatureAVX); // YMM state saved
inline constexpr uint64_t AVX512 = ZEV_FEATURE_MASK(extensionAVX512);        // F, CD, DQ, BW, VL
inline constexpr uint64_t OsAVX512 = ZEV_FEATURE_MASK(extensionOsAVX512);    // ZMM and mask state saved
} // namespace features

// A generation of implementations: the namespace of its code and the microarchitecture it is
// tuned for, 0 for none (library/generations.h).
struct Generation {
    const char* name;
    zevCpuMicroarchitecture microarchitecture;
};

namespace generations {
#define ZEVRA_GENERATION(name, microarchitecture) inline constexpr Generation name{#name, microarchitecture};
ZEVRA_GENERATIONS(ZEVRA_GENERATION)
#undef ZEVRA_GENERATION

#define ZEVRA_GENERATION(name, ...) &name,
inline constexpr const Generation* all[] = {ZEVRA_GENERATIONS(ZEVRA_GENERATION)};
#undef ZEVRA_GENERATION
} // namespace generations

// The requirements shared by all rows of one kind: the microarchitecture of its generation and
// the kind's features. No row requires an ISA feature.
struct RowKind {
    const char* name;
    const Generation* generation;
    uint64_t simdFeatures;
    uint64_t systemFeatures;
    uint64_t extensionFeatures;
};

// The kinds of rows (library/generations.h). A kernel's row names its kind.
//
// "portable AVX2" is the portable algorithm itself, compiled for 256-bit lanes: the same bits as
// the generic row. Its code is 0, that of no generation, so every chain reaches it only after all
// its tuned generations; it stands just before the generic row, which stays the last row and the
// only one without requirements. A processor with AVX2 and its registers thus runs it wherever
// its chain finds no tuned kernel of the export (on a processor that no chain knows, everywhere).
namespace rows {
using namespace features;
#define ZEVRA_ROW_KIND(kind, name, generation, simd, system, extensions) \
    inline constexpr RowKind kind{name, &generations::generation, simd, system, extensions};
ZEVRA_ROW_KINDS(ZEVRA_ROW_KIND)
#undef ZEVRA_ROW_KIND

#define ZEVRA_ROW_KIND(kind, ...) &kind,
inline constexpr const RowKind* all[] = {ZEVRA_ROW_KINDS(ZEVRA_ROW_KIND)};
#undef ZEVRA_ROW_KIND
} // namespace rows

template <class Function>
constexpr DispatchEntry<Function> row(const RowKind& kind, Function* implementation)
{
    return {implementation, 0, kind.simdFeatures, kind.systemFeatures, kind.generation->microarchitecture,
            kind.extensionFeatures};
}

// The kind a row was made from, told by all its requirements (the portable kinds share code 0);
// null for a row that matches none.
template <class Function>
const RowKind* rowKindOf(const DispatchEntry<Function>& entry)
{
    for (const RowKind* kind : rows::all)
        if (entry.isaFeatures == 0 && entry.microarchitecture == kind->generation->microarchitecture &&
            entry.simdFeatures == kind->simdFeatures && entry.systemFeatures == kind->systemFeatures &&
            entry.extensionFeatures == kind->extensionFeatures)
            return kind;
    return nullptr;
}

// The preference chain of a microarchitecture. Codes without a chain of their own (0 included)
// get the chain that holds only the terminating 0.
const zevCpuMicroarchitecture* preferenceChainOf(zevCpuMicroarchitecture microarchitecture);

// Selection: the chain decides between generations (outer loop), table order only between rows
// of one generation (inner loop). A row matches when it is of the chain's generation and each of
// its masks is covered by the processor's. Every chain ends with 0, which the generic row
// matches on any processor, so the search always ends.
template <class Function>
const DispatchEntry<Function>& selectImplementation(const DispatchEntry<Function>* table, const ProcessorInfo& processor)
{
    const DispatchEntry<Function>* generic = table;
    while (!isGenericRow(*generic))
        ++generic;

    const auto covered = [](uint64_t required, uint64_t present) { return (required & ~present) == 0; };
    const zevCpuMicroarchitecture* chain = processor.preferenceChain ? processor.preferenceChain : preferenceChainOf(0);
    for (const zevCpuMicroarchitecture* code = chain;; ++code) {
        for (const DispatchEntry<Function>* candidate = table; candidate <= generic; ++candidate)
            if (candidate->microarchitecture == *code && covered(candidate->isaFeatures, processor.isaFeatures) &&
                covered(candidate->simdFeatures, processor.simdFeatures) &&
                covered(candidate->systemFeatures, processor.systemFeatures) &&
                covered(candidate->extensionFeatures, processor.extensionFeatures))
                return *candidate;
        if (*code == 0)
            return *generic;
    }
}

} // namespace zevra
