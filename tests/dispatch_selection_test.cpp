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

int generic() { return 0; }
int alpha() { return 1; }
int beta() { return 2; }
int gamma() { return 3; }

using Function = int();

constexpr zevCpuMicroarchitecture A = 0x01010101, B = 0x01010102, C = 0x01010103;
constexpr uint64_t f1 = 1, f2 = 2, f4 = 4;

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

Function* select(const DispatchEntry<Function>* table, const ProcessorInfo& info)
{
    return zevra::selectImplementation(table, info).implementation;
}

TEST(Selection, ChainOrderDecidesOverTableOrder)
{
    const DispatchEntry<Function> table[] = {{alpha, 0, 0, 0, A, 0}, {beta, 0, 0, 0, B, 0}, {generic, 0, 0, 0, 0, 0}};
    const zevCpuMicroarchitecture preferB[] = {B, A, 0}, preferA[] = {A, B, 0};
    EXPECT_EQ(select(table, processor(preferB, 0, 0, 0)), beta);
    EXPECT_EQ(select(table, processor(preferA, 0, 0, 0)), alpha);
}

TEST(Selection, TableOrderDecidesWithinAGeneration)
{
    const DispatchEntry<Function> table[] = {{alpha, 0, f1, 0, A, 0}, {beta, 0, 0, 0, A, 0}, {generic, 0, 0, 0, 0, 0}};
    const zevCpuMicroarchitecture chain[] = {A, 0};
    EXPECT_EQ(select(table, processor(chain, 0, f1, 0)), alpha);
    EXPECT_EQ(select(table, processor(chain, 0, 0, 0)), beta);
}

TEST(Selection, RowsWhoseMasksAreNotCoveredArePassedOver)
{
    // Each of the three masks on its own keeps a row out; a superset of features lets it in.
    const DispatchEntry<Function> table[] = {{alpha, f1, 0, 0, A, 0}, {beta, 0, f2, 0, A, 0}, {gamma, 0, 0, f4, A, 0}, {generic, 0, 0, 0, 0, 0}};
    const zevCpuMicroarchitecture chain[] = {A, 0};
    EXPECT_EQ(select(table, processor(chain, f1 | f2, 0, 0)), alpha);
    EXPECT_EQ(select(table, processor(chain, 0, f1 | f2, 0)), beta);
    EXPECT_EQ(select(table, processor(chain, 0, 0, f4)), gamma);
    EXPECT_EQ(select(table, processor(chain, f2 | f4, f1 | f4, f1 | f2)), generic);
}

TEST(Selection, UncoveredRowOfOwnGenerationFallsBackToTheNextGeneration)
{
    const DispatchEntry<Function> table[] = {{alpha, 0, f2, f4, A, 0}, {beta, 0, f2, 0, B, 0}, {generic, 0, 0, 0, 0, 0}};
    const zevCpuMicroarchitecture chain[] = {A, B, 0};
    EXPECT_EQ(select(table, processor(chain, 0, f2, f4)), alpha);
    EXPECT_EQ(select(table, processor(chain, 0, f2, 0)), beta); // say, AVX present but its state not saved
}

TEST(Selection, GenericRowIsAlwaysReachedAndEndsTheTable)
{
    // The row after the generic one is never examined, however well it would match.
    const DispatchEntry<Function> table[] = {{alpha, 0, 0, 0, B, 0}, {generic, 0, 0, 0, 0, 0}, {beta, 0, 0, 0, A, 0}};
    const zevCpuMicroarchitecture chain[] = {A, C, 0};
    EXPECT_EQ(select(table, processor(chain, ~0ull, ~0ull, ~0ull)), generic);
    EXPECT_EQ(select(table, processor(nullptr, ~0ull, ~0ull, ~0ull)), generic); // before identification
}

// The portable code in AVX2 lanes has code 0 like the generic row, but requirements: it is not the
// generic row, it is chosen after every generation of the chain, and only with AVX2 and saved AVX
// registers.
TEST(Selection, ThePortableAvx2RowComesAfterTheChainAndBeforeTheGenericRow)
{
    using namespace zevra::features;
    const DispatchEntry<Function> table[] = {zevra::row<Function>(zevra::rows::NehalemSSE2, alpha),
                                             zevra::row<Function>(zevra::rows::PortableAVX2, beta),
                                             zevra::row<Function>(zevra::rows::Portable, generic)};
    EXPECT_FALSE(zevra::isGenericRow(table[1]));
    EXPECT_EQ(zevra::rowKindOf(table[1]), &zevra::rows::PortableAVX2);
    EXPECT_EQ(zevra::rowKindOf(table[2]), &zevra::rows::Portable);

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
    const DispatchEntry<Function> table[] = {zevra::row<Function>(zevra::rows::PortableAVX512, gamma),
                                             zevra::row<Function>(zevra::rows::PortableAVX2, beta),
                                             zevra::row<Function>(zevra::rows::Portable, generic)};
    EXPECT_EQ(zevra::rowKindOf(table[0]), &zevra::rows::PortableAVX512);
    EXPECT_FALSE(zevra::isGenericRow(table[0]));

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

// Every real table ends with a generic row that runs the export's portable implementation.
TEST(Selection, EveryTableEndsWithItsPortableImplementation)
{
    const ProcessorInfo nothing = zevra::unidentifiedProcessor();
#define CHECK(name, ...)                                                                         \
    {                                                                                            \
        const auto& chosen = zevra::selectImplementation(zevra::tables::name, nothing);          \
        EXPECT_TRUE(zevra::isGenericRow(chosen)) << #name;                                       \
        EXPECT_EQ(chosen.implementation, &zevra::portable::name) << #name;                        \
    }
    ZEVRA_COMPUTATIONAL_EXPORTS(CHECK)
#undef CHECK
}

} // namespace
