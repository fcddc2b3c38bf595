// SPDX-License-Identifier: BSD-3-Clause
// Dispatch: the candidate implementations of each computational export and the choice among them.
#pragma once

#include <cstdint>
#include <span>

#include "cpu/features.h"
#include "cpu/processor_info.h"
#include "library/generations.h"
#include "zevra.h"

namespace zevra {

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

// What a row requires, shared by all rows of one kind: the microarchitecture of its generation
// and the features the processor must offer to run it.
struct RowKind {
    const char* name;
    const Generation* generation;
    uint64_t isaFeatures; // none of the library's kinds requires one
    uint64_t simdFeatures;
    uint64_t systemFeatures;
    uint64_t extensionFeatures; // ExtensionFeature bits (cpu/features.h)
};

// The kinds of rows (library/generations.h).
//
// "portable AVX2" is the portable algorithm itself, compiled for 256-bit lanes: the same bits as
// the generic row. Its code is 0, that of no generation, so every chain reaches it only after all
// its tuned generations; it stands just before the generic row, which stays the last row and the
// only one without requirements. A processor with AVX2 and its registers thus runs it wherever
// its chain finds no tuned kernel of the export (on a processor that no chain knows, everywhere).
// "portable AVX-512", the same code in 512-bit lanes, stands before it: of one generation's rows
// the first that the processor can run is taken.
namespace rows {
using namespace features;
#define ZEVRA_ROW_KIND(kind, name, generation, simd, system, extensions) \
    inline constexpr RowKind kind{name, &generations::generation, 0, simd, system, extensions};
ZEVRA_ROW_KINDS(ZEVRA_ROW_KIND)
#undef ZEVRA_ROW_KIND

#define ZEVRA_ROW_KIND(kind, ...) &kind,
inline constexpr const RowKind* all[] = {ZEVRA_ROW_KINDS(ZEVRA_ROW_KIND)};
#undef ZEVRA_ROW_KIND
} // namespace rows

// One candidate implementation of one export, and the kind of row it is.
template <class Function>
struct DispatchEntry {
    Function* implementation;
    const RowKind* kind;
};

// The rows of one export: the tuned rows, then the generic row, the last and the only one of the
// kind Portable, which runs the portable implementation and which every processor can run.
template <class Function>
using DispatchTable = std::span<const DispatchEntry<Function>>;

template <class Function>
constexpr const DispatchEntry<Function>& genericRow(DispatchTable<Function> table)
{
    return table.back();
}

// The rows before the generic one.
template <class Function>
constexpr DispatchTable<Function> tunedRows(DispatchTable<Function> table)
{
    return table.first(table.size() - 1);
}

// The row whose implementation that is; null where the table holds it in no row.
template <class Function>
constexpr const DispatchEntry<Function>* rowOf(DispatchTable<Function> table, Function* implementation)
{
    for (const DispatchEntry<Function>& row : table)
        if (row.implementation == implementation)
            return &row;
    return nullptr;
}

// The preference chain of a microarchitecture. Codes without a chain of their own (0 included)
// get the chain that holds only the terminating 0.
const zevCpuMicroarchitecture* preferenceChainOf(zevCpuMicroarchitecture microarchitecture);

// Whether the processor offers all that a row of this kind requires, its generation aside.
constexpr bool covers(const ProcessorInfo& processor, const RowKind& kind)
{
    const auto covered = [](uint64_t required, uint64_t present) { return (required & ~present) == 0; };
    return covered(kind.isaFeatures, processor.isaFeatures) && covered(kind.simdFeatures, processor.simdFeatures) &&
           covered(kind.systemFeatures, processor.systemFeatures) &&
           covered(kind.extensionFeatures, processor.extensionFeatures);
}

// Selection: the chain decides between generations (outer loop), table order only between rows
// of one generation (inner loop). A row matches when it is of the chain's generation and each of
// its masks is covered by the processor's. Every chain ends with 0, which the generic row
// matches on any processor, so the search always ends.
template <class Function>
const DispatchEntry<Function>& selectImplementation(DispatchTable<Function> table, const ProcessorInfo& processor)
{
    const zevCpuMicroarchitecture* chain = processor.preferenceChain ? processor.preferenceChain : preferenceChainOf(0);
    for (const zevCpuMicroarchitecture* code = chain;; ++code) {
        for (const DispatchEntry<Function>& candidate : table)
            if (candidate.kind->generation->microarchitecture == *code && covers(processor, *candidate.kind))
                return candidate;
        if (*code == 0)
            return genericRow(table);
    }
}

} // namespace zevra
