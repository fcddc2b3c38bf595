// SPDX-License-Identifier: BSD-3-Clause
// Selection on made-up tables and chains: the chain decides between generations, table order
// only within one, uncovered rows are passed over and the generic row is always reached.
#include <gtest/gtest.h>

#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "library/implementations.h"
#include "library/slots.h"

namespace {
using zevra::DispatchEntry;
using zevra::ProcessorInfo;
using zevra::RowKind;

int generic() { return 0; }
int alpha() { return 1; }
int beta() { return 2; }
int gamma() { return 3; }
int delta() { return 4; }

using Function = int();

constexpr zevCpuMicroarchitecture A = 0x01010101, B = 0x01010102, C = 0x01010103;
constexpr uint64_t f1 = 1, f2 = 2, f4 = 4;

// Made-up generations and kinds of rows: {name, generation, ISA, SIMD, system, extension features}.
constexpr zevra::Generation a{"a", A}, b{"b", B};
constexpr RowKind inA{"a", &a, 0, 0, 0, 0}, inB{"b", &b, 0, 0, 0, 0};
constexpr const RowKind& Portable = zevra::rows::Portable;

ProcessorInfo processor(const zevCpuMicroarchitecture* chain, uint64_t isa, uint64_t simd, uint64_t system,
                        uint64_t extensions = 0)
{
    ProcessorInfo info = zevra::unidentifiedProcessor();
    info.preferenceChain = chain;
    info.isaFeatures = isa;
    info.simdFeatures = simd;
    info.systemFeatures = system;
    info.extensionFeatures = extensions;
    return info;
}

Function* select(zevra::DispatchTable<Function> table, const ProcessorInfo& info)
{
    return zevra::selectImplementation(table, info).implementation;
}

TEST(Selection, ChainOrderDecidesOverTableOrder)
{
    const DispatchEntry<Function> table[] = {{alpha, &inA}, {beta, &inB}, {generic, &Portable}};
    const zevCpuMicroarchitecture preferB[] = {B, A, 0}, preferA[] = {A, B, 0};
    EXPECT_EQ(select(table, processor(preferB, 0, 0, 0)), beta);
    EXPECT_EQ(select(table, processor(preferA, 0, 0, 0)), alpha);
}

TEST(Selection, TableOrderDecidesWithinAGeneration)
{
    constexpr RowKind needsF1{"a, f1", &a, 0, f1, 0, 0};
    const DispatchEntry<Function> table[] = {{alpha, &needsF1}, {beta, &inA}, {generic, &Portable}};
    const zevCpuMicroarchitecture chain[] = {A, 0};
    EXPECT_EQ(select(table, processor(chain, 0, f1, 0)), alpha);
    EXPECT_EQ(select(table, processor(chain, 0, 0, 0)), beta);
}

TEST(Selection, RowsWhoseMasksAreNotCoveredArePassedOver)
{
    // Each of the four masks on its own keeps a row out; a superset of features lets it in.
    constexpr RowKind isa{"a, ISA f1", &a, f1, 0, 0, 0}, simd{"a, SIMD f2", &a, 0, f2, 0, 0},
        system{"a, system f4", &a, 0, 0, f4, 0}, extension{"a, extension f1", &a, 0, 0, 0, f1};
    const DispatchEntry<Function> table[] = {
        {alpha, &isa}, {beta, &simd}, {gamma, &system}, {delta, &extension}, {generic, &Portable}};
    const zevCpuMicroarchitecture chain[] = {A, 0};
    EXPECT_EQ(select(table, processor(chain, f1 | f2, 0, 0)), alpha);
    EXPECT_EQ(select(table, processor(chain, 0, f1 | f2, 0)), beta);
    EXPECT_EQ(select(table, processor(chain, 0, 0, f4)), gamma);
    EXPECT_EQ(select(table, processor(chain, 0, 0, 0, f1 | f2)), delta);
    EXPECT_EQ(select(table, processor(chain, f2 | f4, f1 | f4, f1 | f2, f2)), generic);
}

TEST(Selection, UncoveredRowOfOwnGenerationFallsBackToTheNextGeneration)
{
    constexpr RowKind needsBoth{"a, f2 f4", &a, 0, f2, f4, 0}, needsF2{"b, f2", &b, 0, f2, 0, 0};
    const DispatchEntry<Function> table[] = {{alpha, &needsBoth}, {beta, &needsF2}, {generic, &Portable}};
    const zevCpuMicroarchitecture chain[] = {A, B, 0};
    EXPECT_EQ(select(table, processor(chain, 0, f2, f4)), alpha);
    EXPECT_EQ(select(table, processor(chain, 0, f2, 0)), beta); // say, AVX present but its state not saved
}

TEST(Selection, GenericRowIsAlwaysReachedAndIsTheLastRow)
{
    // No chain names B; once the chain reaches 0, the rows of code 0 count in table order, and
    // the generic row last of all matches any processor.
    static constexpr zevra::Generation none{"none", 0};
    constexpr RowKind anyWithF1{"0, f1", &none, 0, f1, 0, 0};
    const DispatchEntry<Function> table[] = {{alpha, &inB}, {beta, &anyWithF1}, {generic, &Portable}};
    const zevCpuMicroarchitecture chain[] = {A, C, 0};
    EXPECT_EQ(select(table, processor(chain, ~0ull, ~0ull, ~0ull)), beta);
    EXPECT_EQ(select(table, processor(chain, ~0ull, ~f1, ~0ull)), generic);
    EXPECT_EQ(select(table, processor(nullptr, ~0ull, 0, ~0ull)), generic); // before identification
    const DispatchEntry<Function> alone[] = {{generic, &Portable}};
    EXPECT_EQ(select(alone, processor(chain, ~0ull, ~0ull, ~0ull)), generic);
}

// The portable code in AVX2 lanes has code 0 like the generic row, but requirements: it is not the
// generic row, it is chosen after every generation of the chain, and only with AVX2 and saved AVX
// registers.
TEST(Selection, ThePortableAvx2RowComesAfterTheChainAndBeforeTheGenericRow)
{
    using namespace zevra::features;
    const DispatchEntry<Function> table[] = {
        {alpha, &zevra::rows::NehalemSSE2}, {beta, &zevra::rows::PortableAVX2}, {generic, &zevra::rows::Portable}};
    EXPECT_EQ(zevra::rows::PortableAVX2.generation->microarchitecture, 0u);
    EXPECT_NE(zevra::rows::PortableAVX2.simdFeatures, 0u);

    const uint64_t all = SSE | SSE2 | AVX | AVX2, saved = OsSSE | OsAVX;
    const zevCpuMicroarchitecture* nehalem = zevra::preferenceChainOf(zevCpuMicroarchitectureNehalem);
    const zevCpuMicroarchitecture* unknown = zevra::preferenceChainOf(0);
    EXPECT_EQ(select(table, processor(nehalem, 0, all, saved)), alpha);        // a tuned kernel of the chain first
    EXPECT_EQ(select(table, processor(nehalem, 0, all, OsAVX)), beta);         // ... where its masks are covered
    EXPECT_EQ(select(table, processor(unknown, 0, all, saved)), beta);
    EXPECT_EQ(select(table, processor(unknown, 0, all, OsSSE)), generic);      // AVX registers not saved
    EXPECT_EQ(select(table, processor(unknown, 0, all & ~AVX2, saved)), generic); // AVX without AVX2
}

// The AVX-512 row stands before the AVX2 row of the same code 0: taken only where the processor
// has the AVX-512 subsets and the system saves their registers, on top of what the AVX2 row needs.
TEST(Selection, ThePortableAvx512RowNeedsItsExtensionFeaturesAndAvx2s)
{
    using namespace zevra::features;
    const DispatchEntry<Function> table[] = {
        {gamma, &zevra::rows::PortableAVX512}, {beta, &zevra::rows::PortableAVX2}, {generic, &zevra::rows::Portable}};
    EXPECT_EQ(zevra::rows::PortableAVX512.generation->microarchitecture, 0u);

    const uint64_t simd = SSE | SSE2 | AVX | AVX2, saved = OsSSE | OsAVX;
    const zevCpuMicroarchitecture* unknown = zevra::preferenceChainOf(0);
    EXPECT_EQ(select(table, processor(unknown, 0, simd, saved, AVX512 | OsAVX512)), gamma);
    EXPECT_EQ(select(table, processor(unknown, 0, simd, saved, AVX512)), beta);   // ZMM registers not saved
    EXPECT_EQ(select(table, processor(unknown, 0, simd, saved, OsAVX512)), beta); // the subsets missing
    EXPECT_EQ(select(table, processor(unknown, 0, simd, OsSSE, AVX512 | OsAVX512)), generic); // no AVX state
    EXPECT_EQ(select(table, processor(unknown, 0, 0, 0, ~0ull)), generic);
}

TEST(Selection, ChainsOfTheTwelvePlusSixGenerations)
{
    const zevCpuMicroarchitecture* haswell = zevra::preferenceChainOf(zevCpuMicroarchitectureHaswell);
    const zevCpuMicroarchitecture expected[] = {zevCpuMicroarchitectureHaswell,    zevCpuMicroarchitectureIvyBridge,
                                                zevCpuMicroarchitectureSandyBridge, zevCpuMicroarchitectureNehalem,
                                                zevCpuMicroarchitecturePenryn,      zevCpuMicroarchitectureConroe, 0};
    for (std::size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(haswell[i], expected[i]) << i;

    const zevCpuMicroarchitecture withChains[] = {
        zevCpuMicroarchitecturePrescott,   zevCpuMicroarchitectureConroe,      zevCpuMicroarchitecturePenryn,
        zevCpuMicroarchitectureBonnell,    zevCpuMicroarchitectureNehalem,     zevCpuMicroarchitectureSandyBridge,
        zevCpuMicroarchitectureSaltwell,   zevCpuMicroarchitectureIvyBridge,   zevCpuMicroarchitectureHaswell,
        zevCpuMicroarchitectureKnightsFerry, zevCpuMicroarchitectureKnightsCorner, zevCpuMicroarchitectureK8,
        zevCpuMicroarchitectureK10,        zevCpuMicroarchitectureBobcat,      zevCpuMicroarchitectureBulldozer,
        zevCpuMicroarchitecturePiledriver, zevCpuMicroarchitectureJaguar,      zevCpuMicroarchitectureSteamroller};
    for (const zevCpuMicroarchitecture code : withChains) {
        const zevCpuMicroarchitecture* chain = zevra::preferenceChainOf(code);
        EXPECT_EQ(chain[0], code) << std::hex << code; // every chain starts with its own generation
    }
    for (const zevCpuMicroarchitecture code : {0u, unsigned(zevCpuMicroarchitectureWillamette),
                                               unsigned(zevCpuMicroarchitectureK7), unsigned(zevCpuMicroarchitectureCortexA15)})
        EXPECT_EQ(zevra::preferenceChainOf(code)[0], 0u) << std::hex << code;
}

// Every real table ends with a generic row that runs the export's portable implementation, the
// only row of its kind, which no processor fails to run.
TEST(Selection, EveryTableEndsWithItsPortableImplementation)
{
    const ProcessorInfo nothing = zevra::unidentifiedProcessor();
#define CHECK(name, ...)                                                                         \
    {                                                                                            \
        const auto& chosen = zevra::selectImplementation(zevra::tables::name, nothing);          \
        EXPECT_EQ(&chosen, &zevra::tables::name.back()) << #name;                                \
        EXPECT_EQ(chosen.kind, &zevra::rows::Portable) << #name;                                 \
        EXPECT_EQ(chosen.implementation, &zevra::portable::name) << #name;                       \
        for (const auto& row : zevra::tunedRows(zevra::tables::name))                            \
            EXPECT_NE(row.kind, &zevra::rows::Portable) << #name;                                \
    }
    ZEVRA_COMPUTATIONAL_EXPORTS(CHECK)
#undef CHECK
    EXPECT_TRUE(zevra::covers(nothing, zevra::rows::Portable));
}

} // namespace
