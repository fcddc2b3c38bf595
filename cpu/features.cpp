// SPDX-License-Identifier: BSD-3-Clause
#include "cpu/features.h"

#include "cpu/register_bits.h"
#include "zevra.h"

namespace zevra {
namespace {

constexpr int registerCount = 6;

struct Bit {
    int where; // register index
    int number;
};

// A feature register, so that the tables can write bit n of ECX of leaf 1 as L1ECX[n].
struct Register {
    int index;
    constexpr Bit operator[](int n) const { return {index, n}; }
};

// Leaf 1, leaf 7 subleaf 0, leaf 0x80000001 (E1) and leaf 0xC0000001 (C1, the Padlock units).
constexpr Register L1ECX{0}, L1EDX{1}, L7EBX{2}, E1ECX{3}, E1EDX{4}, C1EDX{5};

// A test over the feature registers: any (or all) of the listed bits set, or a fixed answer.
struct Condition {
    enum Kind { Any, All, Always, Never } kind;
    uint32_t bits[registerCount];
};

template <class... B>
constexpr Condition make(Condition::Kind kind, B... list)
{
    Condition condition{kind, {}};
    ((condition.bits[list.where] |= 1u << list.number), ...);
    return condition;
}

template <class... B> constexpr Condition anyOf(B... list) { return make(Condition::Any, list...); }
template <class... B> constexpr Condition allOf(B... list) { return make(Condition::All, list...); }
constexpr Condition always{Condition::Always, {}};
constexpr Condition never{Condition::Never, {}};

bool holds(const Condition& condition, const uint32_t (&registers)[registerCount])
{
    switch (condition.kind) {
    case Condition::Always: return true;
    case Condition::Never: return false;
    case Condition::Any:
        for (int r = 0; r < registerCount; ++r)
            if (registers[r] & condition.bits[r])
                return true;
        return false;
    case Condition::All:
        for (int r = 0; r < registerCount; ++r)
            if ((registers[r] & condition.bits[r]) != condition.bits[r])
                return false;
        return true;
    }
    return false;
}

struct FeatureRule {
    int bit;
    Condition when;
};

constexpr FeatureRule isaRules[] = {
    {zevX86IsaFeatureX87,          anyOf(L1EDX[0], E1EDX[0])},
    {zevX86IsaFeatureCPUID,        always},
    {zevX86IsaFeatureRDTSC,        always},
    {zevX86IsaFeatureCMOV,         always},
    {zevX86IsaFeatureSYSENTER,     anyOf(L1EDX[11])},
    {zevX86IsaFeatureSYSCALL,      anyOf(E1EDX[11])},
    {zevX86IsaFeatureMSR,          anyOf(L1EDX[5], E1EDX[5])},
    {zevX86IsaFeatureCLFLUSH,      anyOf(L1EDX[19])},
    {zevX86IsaFeatureMONITOR,      anyOf(L1ECX[3])},
    {zevX86IsaFeatureFXSAVE,       anyOf(L1EDX[24], E1EDX[24])},
    {zevX86IsaFeatureXSAVE,        anyOf(L1ECX[26])},
    {zevX86IsaFeatureCMPXCHG8B,    always},
    {zevX86IsaFeatureCMPXCHG16B,   anyOf(L1ECX[13])},
    {zevX86IsaFeatureX86_64,       always},
    {zevX86IsaFeatureLAHFSAHF64,   anyOf(E1ECX[0])},
    {zevX86IsaFeatureFSGSBASE,     anyOf(L7EBX[0])},
    {zevX86IsaFeatureMOVBE,        anyOf(L1ECX[22])},
    {zevX86IsaFeaturePOPCNT,       anyOf(L1ECX[23])},
    {zevX86IsaFeatureLZCNT,        anyOf(E1ECX[5])},
    {zevX86IsaFeatureBMI,          anyOf(L7EBX[3])},
    {zevX86IsaFeatureBMI2,         anyOf(L7EBX[8])},
    {zevX86IsaFeatureTBM,          anyOf(E1ECX[21])},
    {zevX86IsaFeatureRDRAND,       anyOf(L1ECX[30])},
    {zevX86IsaFeaturePadlockACE,   anyOf(C1EDX[6])},
    {zevX86IsaFeaturePadlockACE2,  anyOf(C1EDX[8])},
    {zevX86IsaFeaturePadlockRNG,   anyOf(C1EDX[2])},
    {zevX86IsaFeaturePadlockPHE,   anyOf(C1EDX[10])},
    {zevX86IsaFeaturePadlockPMM,   anyOf(C1EDX[12])},
    {zevX86IsaFeatureAES,          anyOf(L1ECX[25])},
    {zevX86IsaFeaturePCLMULQDQ,    anyOf(L1ECX[1])},
    {zevX86IsaFeatureRDTSCP,       anyOf(E1EDX[27])},
    {zevX86IsaFeatureLWP,          anyOf(E1ECX[15])},
    {zevX86IsaFeatureHLE,          anyOf(L7EBX[4])},
    {zevX86IsaFeatureRTM,          anyOf(L7EBX[11])},
    {zevX86IsaFeatureXTEST,        anyOf(L7EBX[4], L7EBX[11])}, // XTEST comes with either HLE or RTM
    {zevX86IsaFeatureRDSEED,       anyOf(L7EBX[18])},
    {zevX86IsaFeatureADX,          anyOf(L7EBX[19])},
};

constexpr FeatureRule simdRules[] = {
    {zevX86SimdFeatureMMX,           anyOf(L1EDX[23], E1EDX[23])},
    {zevX86SimdFeatureMMXPlus,       anyOf(L1EDX[25], E1EDX[22])}, // SSE brings the MMX extensions too
    {zevX86SimdFeatureEMMX,          never},
    {zevX86SimdFeature3dNow,         anyOf(E1EDX[31])},
    {zevX86SimdFeature3dNowPlus,     anyOf(E1EDX[30])},
    {zevX86SimdFeature3dNowPrefetch, anyOf(E1EDX[30], E1EDX[31], E1ECX[8])},
    {zevX86SimdFeatureGeode3dNow,    never}, // no x86-64 processor decodes as Geode
    {zevX86SimdFeatureSSE,           always},
    {zevX86SimdFeatureSSE2,          always},
    {zevX86SimdFeatureSSE3,          anyOf(L1ECX[0])},
    {zevX86SimdFeatureSSSE3,         anyOf(L1ECX[9])},
    {zevX86SimdFeatureSSE4_1,        anyOf(L1ECX[19])},
    {zevX86SimdFeatureSSE4_2,        anyOf(L1ECX[20])},
    {zevX86SimdFeatureSSE4A,         anyOf(E1ECX[6])},
    {zevX86SimdFeatureAVX,           anyOf(L1ECX[28])},
    {zevX86SimdFeatureAVX2,          anyOf(L7EBX[5])},
    {zevX86SimdFeatureXOP,           anyOf(E1ECX[11])},
    {zevX86SimdFeatureF16C,          anyOf(L1ECX[29])},
    {zevX86SimdFeatureFMA3,          anyOf(L1ECX[12])},
    {zevX86SimdFeatureFMA4,          anyOf(E1ECX[16])},
    {zevX86SimdFeatureKNF,           never},
    {zevX86SimdFeatureKNC,           never},
};

// Bits 32-34 (register states saved by the operating system) and 5 (single hardware thread)
// are not CPUID bits; they follow from the rules below and from the processor count.
constexpr FeatureRule systemRules[] = {
    {zevSystemFeatureCycleCounter,      always},
    {zevSystemFeatureCycleCounter64,    always},
    {zevSystemFeatureAddressSpace64,    always},
    {zevSystemFeatureGPRegisters64,     always},
    {zevSystemFeatureMisalignedAccess,  always},
    {zevX86SystemFeatureMisalignedSSE,  anyOf(E1ECX[7])},
    // Each Padlock unit counts for the system only when present and enabled.
    {zevX86SystemFeaturePadlockACE,     allOf(C1EDX[6], C1EDX[7])},
    {zevX86SystemFeaturePadlockACE2,    allOf(C1EDX[8], C1EDX[9])},
    {zevX86SystemFeaturePadlockRNG,     allOf(C1EDX[2], C1EDX[3])},
    {zevX86SystemFeaturePadlockPHE,     allOf(C1EDX[10], C1EDX[11])},
    {zevX86SystemFeaturePadlockPMM,     allOf(C1EDX[12], C1EDX[13])},
    {zevX86SystemFeatureMIC,            never},
};

template <std::size_t N>
uint64_t maskOf(const FeatureRule (&rules)[N], const uint32_t (&registers)[registerCount])
{
    uint64_t mask = 0;
    for (const FeatureRule& rule : rules)
        if (holds(rule.when, registers))
            mask |= ZEV_FEATURE_MASK(rule.bit);
    return mask;
}

constexpr FeatureRule extensionRules[] = {
    {extensionAVX512, allOf(L7EBX[16], L7EBX[17], L7EBX[28], L7EBX[30], L7EBX[31])}, // F, DQ, CD, BW, VL
};

constexpr int x87State = 0, sseState = 1, avxState = 2; // XCR0 bits
// The AVX-512 states: the mask registers, the upper halves of ZMM0-15, ZMM16-31.
constexpr int opmaskState = 5, zmmHighState = 6, zmm16State = 7;

} // namespace

bool usesExtendedStates(uint32_t leaf1Ecx)
{
    return bit(leaf1Ecx, leaf1EcxXsave) && bit(leaf1Ecx, leaf1EcxOsxsave);
}

FeatureMasks decodeFeatures(const FeatureLeaves& leaves, const ExtendedStates& states)
{
    const uint32_t registers[registerCount] = {leaves.leaf1Ecx,     leaves.leaf1Edx,     leaves.leaf7Ebx,
                                               leaves.extended1Ecx, leaves.extended1Edx, leaves.padlockEdx};
    FeatureMasks masks{maskOf(isaRules, registers), maskOf(simdRules, registers), maskOf(systemRules, registers),
                       maskOf(extensionRules, registers)};

    const bool x87 = bit(masks.isa, zevX86IsaFeatureX87);
    const bool sse = bit(masks.simd, zevX86SimdFeatureSSE);
    const bool avx = bit(masks.simd, zevX86SimdFeatureAVX);
    bool x87Saved, sseSaved, avxSaved, avx512Saved;
    if (usesExtendedStates(leaves.leaf1Ecx)) {
        // The x87 and SSE states count as saved unless the processor declares their XCR0 bit and
        // the system leaves it off; the AVX state only when the system has switched it on.
        const auto saved = [&](int state) { return !bit(states.supported, state) || bit(states.enabled, state); };
        x87Saved = x87 && saved(x87State);
        sseSaved = sse && saved(sseState);
        const auto on = [&](int state) { return bit(states.supported, state) && bit(states.enabled, state); };
        avxSaved = avx && on(avxState);
        avx512Saved = avxSaved && bit(masks.extensions, extensionAVX512) && on(opmaskState) && on(zmmHighState) &&
                      on(zmm16State);
    } else {
        // Without OSXSAVE the YMM registers' upper halves are never saved.
        x87Saved = x87;
        sseSaved = sse;
        avxSaved = false;
        avx512Saved = false;
    }
    masks.system |= (x87Saved ? ZEV_FEATURE_MASK(zevX86SystemFeatureFPU) : 0) |
                    (sseSaved ? ZEV_FEATURE_MASK(zevX86SystemFeatureSSE) : 0) |
                    (avxSaved ? ZEV_FEATURE_MASK(zevX86SystemFeatureAVX) : 0);
    masks.extensions |= avx512Saved ? ZEV_FEATURE_MASK(extensionOsAVX512) : 0;
    return masks;
}

LogicalProcessors decodeLogicalProcessors(uint32_t reported)
{
    if (reported == 0)
        return {1, 0};
    return {reported, reported == 1 ? ZEV_FEATURE_MASK(zevSystemFeatureSingleThread) : 0};
}

} // namespace zevra
