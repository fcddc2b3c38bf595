// SPDX-License-Identifier: BSD-3-Clause
// Feature detection: the three feature masks from CPUID registers, and the logical processor
// count with the single-hardware-thread bit.
#pragma once

#include <cstdint>

namespace zevra {

// The registers the masks are built from. A leaf the processor does not have counts as zero.
struct FeatureLeaves {
    uint32_t leaf1Ecx, leaf1Edx;         // leaf 1
    uint32_t leaf7Ebx;                   // leaf 7, subleaf 0
    uint32_t extended1Ecx, extended1Edx; // leaf 0x80000001
    uint32_t padlockEdx;                 // leaf 0xC0000001
};

// The register states the processor can manage with XSAVE and those the operating system has
// switched on. Only meaningful when the processor has XSAVE and the system has set OSXSAVE.
struct ExtendedStates {
    uint64_t supported; // EDX:EAX of leaf 13, subleaf 0; 0 when the maximum basic leaf is below 13
    uint64_t enabled;   // XCR0
};

// Leaf 1 ECX: the processor has XSAVE; the operating system has enabled it (and XGETBV).
inline constexpr int leaf1EcxXsave = 26, leaf1EcxOsxsave = 27;

// Whether the operating-system support rule reads leaf 13 and XCR0: XSAVE and OSXSAVE both set.
bool usesExtendedStates(uint32_t leaf1Ecx);

// Features that only the library's own rows ask for, newer than zevra.h's enumerations: never
// reported through the interface, only matched by the dispatch (library/dispatch.h). Bits of
// FeatureMasks::extensions and ProcessorInfo::extensionFeatures.
enum ExtensionFeature : int {
    // AVX-512 F, CD, DQ, BW and VL, which every processor with AVX-512 since Skylake's servers has
    extensionAVX512 = 0,
    // the operating system saves the mask registers and all 32 vector registers whole
    extensionOsAVX512 = 1,
};

struct FeatureMasks {
    uint64_t isa, simd, system;
    uint64_t extensions; // ExtensionFeature bits
};

FeatureMasks decodeFeatures(const FeatureLeaves& leaves, const ExtendedStates& states);

struct LogicalProcessors {
    uint32_t count;
    uint64_t systemFeatures; // the single-hardware-thread bit, or nothing
};

// From the number of processors the operating system reports: 0 means it did not say, which
// counts as one processor without claiming a single hardware thread.
LogicalProcessors decodeLogicalProcessors(uint32_t reported);

} // namespace zevra
