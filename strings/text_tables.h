// SPDX-License-Identifier: BSD-3-Clause
// Every text of zevLibrary_GetString: one table per enumeration, and the selector table that says
// which table (and which fallback table) answers each zevEnumeration. The vendors' texts are in
// cpu/vendor.h, beside the vendor strings, where the processor's full name takes them from.
#pragma once

#include "base/text.h"
#include "cpu/processor_info.h"
#include "cpu/vendor.h"
#include "zevra.h"

namespace zevra::texts {

// Constant tables that turn an enumeration and a number into display text, with one declared
// function, enumerationText, to ask for it. A request first picks the row of selectors whose
// enumeration matches, then looks for the number in that row's table and, when it is not there, in
// its fallback; a number found in neither gives an empty span. The tables hold constants only, so
// nothing has to be set up before they are read. ProcessorInfo matters just for the two processor
// names, which have no row in selectors and depend on identification having run.
inline constexpr TextRow statuses[] = {
    {zevStatusOk,                  text("Success")},
    {zevStatusNullPointer,         text("Null pointer")},
    {zevStatusMisalignedPointer,   text("Misaligned pointer")},
    {zevStatusInvalidArgument,     text("Invalid argument")},
    {zevStatusInvalidData,         text("Invalid data")},
    {zevStatusInvalidState,        text("Invalid state")},
    {zevStatusUnsupportedHardware, text("Unsupported hardware")},
    {zevStatusUnsupportedSoftware, text("Unsupported software")},
    {zevStatusInsufficientBuffer,  text("Insufficient buffer")},
    {zevStatusOutOfMemory,         text("Not enough memory")},
    {zevStatusSystemError,         text("System error")},
};

// Unknown has a row of its own, so it is an answer like the others: asking
// zevEnumerationCpuArchitecture for zevCpuArchitectureUnknown gives "Unknown", while a number with
// no row here gives an empty span, because this table's selector has an empty fallback. A caller
// can therefore tell an unidentified architecture from a number that is no architecture at all. A
// new architecture needs a row here, or its text comes back empty.
inline constexpr TextRow architectures[] = {
    {zevCpuArchitectureUnknown, text("Unknown")},
    {zevCpuArchitectureX86,     text("x86")},
    {zevCpuArchitectureARM,     text("ARM")},
    {zevCpuArchitectureMIPS,    text("MIPS")},
    {zevCpuArchitecturePowerPC, text("PowerPC")},
    {zevCpuArchitectureIA64,    text("IA64")},
    {zevCpuArchitectureSPARC,   text("SPARC")},
};

// One selector serves the microarchitectures of every architecture and vendor, so the values must
// differ across the whole table and not just within a group. The group comments are for the
// reader: no row records its architecture or vendor, and a caller who wants those asks for them
// through their own enumerations. The texts can't be derived from the constants' names, since
// spacing and hyphens differ: SandyBridge reads "Sandy Bridge", CortexA9 reads "Cortex-A9" and
// XBurst2 reads "XBurst 2".
inline constexpr TextRow microarchitectures[] = {
    {zevCpuMicroarchitectureUnknown,       text("Unknown")},
    // x86, Intel
    {zevCpuMicroarchitectureP5,            text("P5")},
    {zevCpuMicroarchitectureP6,            text("P6")},
    {zevCpuMicroarchitectureWillamette,    text("Willamette")},
    {zevCpuMicroarchitecturePrescott,      text("Prescott")},
    {zevCpuMicroarchitectureDothan,        text("Dothan")},
    {zevCpuMicroarchitectureYonah,         text("Yonah")},
    {zevCpuMicroarchitectureConroe,        text("Conroe")},
    {zevCpuMicroarchitecturePenryn,        text("Penryn")},
    {zevCpuMicroarchitectureBonnell,       text("Bonnell")},
    {zevCpuMicroarchitectureNehalem,       text("Nehalem")},
    {zevCpuMicroarchitectureSandyBridge,   text("Sandy Bridge")},
    {zevCpuMicroarchitectureSaltwell,      text("Saltwell")},
    {zevCpuMicroarchitectureIvyBridge,     text("Ivy Bridge")},
    {zevCpuMicroarchitectureHaswell,       text("Haswell")},
    {zevCpuMicroarchitectureKnightsFerry,  text("Knights Ferry")},
    {zevCpuMicroarchitectureKnightsCorner, text("Knights Corner")},
    // x86, AMD
    {zevCpuMicroarchitectureK5,            text("K5")},
    {zevCpuMicroarchitectureK6,            text("K6")},
    {zevCpuMicroarchitectureK7,            text("K7")},
    {zevCpuMicroarchitectureGeode,         text("Geode")},
    {zevCpuMicroarchitectureK8,            text("K8")},
    {zevCpuMicroarchitectureK10,           text("K10")},
    {zevCpuMicroarchitectureBobcat,        text("Bobcat")},
    {zevCpuMicroarchitectureBulldozer,     text("Bulldozer")},
    {zevCpuMicroarchitecturePiledriver,    text("Piledriver")},
    {zevCpuMicroarchitectureJaguar,        text("Jaguar")},
    {zevCpuMicroarchitectureSteamroller,   text("Steamroller")},
    // ARM, Intel
    {zevCpuMicroarchitectureStrongARM,     text("StrongARM")},
    {zevCpuMicroarchitectureXScale,        text("XScale")},
    // ARM, ARM
    {zevCpuMicroarchitectureARM7,          text("ARM7")},
    {zevCpuMicroarchitectureARM9,          text("ARM9")},
    {zevCpuMicroarchitectureARM11,         text("ARM11")},
    {zevCpuMicroarchitectureCortexA5,      text("Cortex-A5")},
    {zevCpuMicroarchitectureCortexA7,      text("Cortex-A7")},
    {zevCpuMicroarchitectureCortexA8,      text("Cortex-A8")},
    {zevCpuMicroarchitectureCortexA9,      text("Cortex-A9")},
    {zevCpuMicroarchitectureCortexA15,     text("Cortex-A15")},
    // ARM, Marvell
    {zevCpuMicroarchitecturePJ1,           text("PJ1")},
    {zevCpuMicroarchitecturePJ4,           text("PJ4")},
    // ARM, Qualcomm
    {zevCpuMicroarchitectureScorpion,      text("Scorpion")},
    {zevCpuMicroarchitectureKrait,         text("Krait")},
    // ARM, Apple
    {zevCpuMicroarchitectureSwift,         text("Swift")},
    // MIPS, Ingenic
    {zevCpuMicroarchitectureXBurst,        text("XBurst")},
    {zevCpuMicroarchitectureXBurst2,       text("XBurst 2")},
    // MIPS, MIPS
    {zevCpuMicroarchitectureMIPS24K,       text("MIPS 24K")},
    {zevCpuMicroarchitectureMIPS34K,       text("MIPS 34K")},
    {zevCpuMicroarchitectureMIPS74K,       text("MIPS 74K")},
    // IA64, Intel
    {zevCpuMicroarchitectureItanium,       text("Itanium")},
    {zevCpuMicroarchitectureItanium2,      text("Itanium 2")},
};

// Bit numbers of isaFeatures.
inline constexpr TextRow x86IsaFeatures[] = {
    {zevX86IsaFeatureX87,         text("x87 FPU")},
    {zevX86IsaFeatureCPUID,       text("CPUID instruction")},
    {zevX86IsaFeatureRDTSC,       text("RDTSC instruction")},
    {zevX86IsaFeatureCMOV,        text("CMOV instruction")},
    {zevX86IsaFeatureSYSENTER,    text("SYSENTER and SYSEXIT instructions")},
    {zevX86IsaFeatureSYSCALL,     text("SYSCALL and SYSRET instructions")},
    {zevX86IsaFeatureMSR,         text("RDMSR and WRMSR instructions")},
    {zevX86IsaFeatureCLFLUSH,     text("CLFLUSH instruction")},
    {zevX86IsaFeatureMONITOR,     text("MONITOR and MWAIT instructions")},
    {zevX86IsaFeatureFXSAVE,      text("FXSAVE and FXRSTOR instructions")},
    {zevX86IsaFeatureXSAVE,       text("XSAVE, XRSTOR, XGETBV, and XSETBV instructions")},
    {zevX86IsaFeatureCMPXCHG8B,   text("CMPXCHG8B instruction")},
    {zevX86IsaFeatureCMPXCHG16B,  text("CMPXCHG16B instruction")},
    {zevX86IsaFeatureX86_64,      text("x86-64 mode")},
    {zevX86IsaFeatureLAHFSAHF64,  text("LAHF and SAHF instructions in x86-64 mode")},
    {zevX86IsaFeatureFSGSBASE,    text("RDFSBASE, RDGSBASE, WRFSBASE, and WRGSBASE instructions")},
    {zevX86IsaFeatureMOVBE,       text("MOVBE instruction")},
    {zevX86IsaFeaturePOPCNT,      text("POPCNT instruction")},
    {zevX86IsaFeatureLZCNT,       text("LZCNT instruction")},
    {zevX86IsaFeatureBMI,         text("BMI instruction set")},
    {zevX86IsaFeatureBMI2,        text("BMI 2 instruction set")},
    {zevX86IsaFeatureTBM,         text("TBM instruction set")},
    {zevX86IsaFeatureRDRAND,      text("RDRAND instruction")},
    {zevX86IsaFeaturePadlockACE,  text("Padlock Advanced Cryptography Engine")},
    {zevX86IsaFeaturePadlockACE2, text("Padlock Advanced Cryptography Engine 2")},
    {zevX86IsaFeaturePadlockRNG,  text("Padlock Random Number Generator")},
    {zevX86IsaFeaturePadlockPHE,  text("Padlock Hash Engine")},
    {zevX86IsaFeaturePadlockPMM,  text("Padlock Montgomery Multiplier")},
    {zevX86IsaFeatureAES,         text("AES instruction set")},
    {zevX86IsaFeaturePCLMULQDQ,   text("PCLMULQDQ instruction")},
    {zevX86IsaFeatureRDTSCP,      text("RDTSCP instruction")},
    {zevX86IsaFeatureLWP,         text("Lightweight Profiling extension")},
    {zevX86IsaFeatureHLE,         text("Hardware Lock Elision extension")},
    {zevX86IsaFeatureRTM,         text("Restricted Transactional Memory extension")},
    {zevX86IsaFeatureXTEST,       text("XTEST instruction")},
    {zevX86IsaFeatureRDSEED,      text("RDSEED instruction")},
    {zevX86IsaFeatureADX,         text("ADCX and ADOX instructions")},
};

// Bit numbers of simdFeatures.
inline constexpr TextRow x86SimdFeatures[] = {
    {zevX86SimdFeatureMMX,            text("MMX instruction set")},
    {zevX86SimdFeatureMMXPlus,        text("MMX+ instruction set")},
    {zevX86SimdFeatureEMMX,           text("EMMX instruction set")},
    {zevX86SimdFeature3dNow,          text("3dnow! instruction set")},
    {zevX86SimdFeature3dNowPlus,      text("3dnow!+ instruction set")},
    {zevX86SimdFeature3dNowPrefetch,  text("3dnow! prefetch instructions")},
    {zevX86SimdFeatureGeode3dNow,     text("Geode 3dnow! instructions")},
    {zevX86SimdFeatureSSE,            text("SSE instruction set")},
    {zevX86SimdFeatureSSE2,           text("SSE 2 instruction set")},
    {zevX86SimdFeatureSSE3,           text("SSE 3 instruction set")},
    {zevX86SimdFeatureSSSE3,          text("Supplemental SSE 3 instruction set")},
    {zevX86SimdFeatureSSE4_1,         text("SSE 4.1 instruction set")},
    {zevX86SimdFeatureSSE4_2,         text("SSE 4.2 instruction set")},
    {zevX86SimdFeatureSSE4A,          text("SSE 4A instruction set")},
    {zevX86SimdFeatureAVX,            text("AVX instruction set")},
    {zevX86SimdFeatureAVX2,           text("AVX 2 instruction set")},
    {zevX86SimdFeatureXOP,            text("XOP instruction set")},
    {zevX86SimdFeatureF16C,           text("F16C instruction set")},
    {zevX86SimdFeatureFMA3,           text("FMA3 instruction set")},
    {zevX86SimdFeatureFMA4,           text("FMA4 instruction set")},
    {zevX86SimdFeatureKNF,            text("KNF instruction set")},
    {zevX86SimdFeatureKNC,            text("KNC instruction set")},
};

// Bits 0-5 of systemFeatures, the same on every architecture; the system selectors of the
// architectures fall back to this table.
inline constexpr TextRow genericSystemFeatures[] = {
    {zevSystemFeatureCycleCounter,     text("CPU cycle counter")},
    {zevSystemFeatureCycleCounter64,   text("64-bit CPU cycle counter")},
    {zevSystemFeatureAddressSpace64,   text("64-bit address space")},
    {zevSystemFeatureGPRegisters64,    text("64-bit general-purpose registers")},
    {zevSystemFeatureMisalignedAccess, text("Misaligned memory access")},
    {zevSystemFeatureSingleThread,     text("Single hardware thread")},
};

// Bits 32 and up of systemFeatures on x86.
inline constexpr TextRow x86SystemFeatures[] = {
    {zevX86SystemFeatureFPU,          text("x87 FPU registers")},
    {zevX86SystemFeatureSSE,          text("SSE registers")},
    {zevX86SystemFeatureAVX,          text("AVX registers")},
    {zevX86SystemFeatureMisalignedSSE, text("Misaligned memory operands in SSE instructions")},
    {zevX86SystemFeaturePadlockACE,   text("Padlock Advanced Cryptography Engine")},
    {zevX86SystemFeaturePadlockACE2,  text("Padlock Advanced Cryptography Engine 2")},
    {zevX86SystemFeaturePadlockRNG,   text("Padlock Random Number Generator")},
    {zevX86SystemFeaturePadlockPHE,   text("Padlock Hash Engine")},
    {zevX86SystemFeaturePadlockPMM,   text("Padlock Montgomery Multiplier")},
    {zevX86SystemFeatureMIC,          text("MIC registers")},
};

// The keys are plain numbers here, where the x86 tables use named constants, so the compiler can't
// notice when a number and its meaning drift apart; inserting a row in the middle and renumbering
// the rest would silently change the text of every later feature. With
// zevEnumerationArmIsaFeature, 8 gives "Thumb-2 mode", and 20, one past the last row, gives an
// empty span because the selector has no fallback. The floating-point sets, FPA and VFP, are
// listed here and not among the SIMD features.
inline constexpr TextRow armIsaFeatures[] = {
    {0,  text("ARMv4 instruction set")},
    {1,  text("ARMv5 instruction set")},
    {2,  text("ARMv5 DSP instructions")},
    {3,  text("ARMv6 instruction set")},
    {4,  text("ARMv6 Multiprocessing extensions")},
    {5,  text("ARMv7 instruction set")},
    {6,  text("ARMv7 Multiprocessing extensions")},
    {7,  text("Thumb mode")},
    {8,  text("Thumb-2 mode")},
    {9,  text("Thumb EE mode")},
    {10, text("Jazelle extension")},
    {11, text("FPA instruction set")},
    {12, text("VFP instruction set")},
    {13, text("VFPv2 instruction set")},
    {14, text("VFPv3 instruction set")},
    {15, text("VFP with 32 DP registers")},
    {16, text("VFPv3 half-precision extension")},
    {17, text("VFPv4 instruction set")},
    {18, text("SDIV and UDIV instructions")},
    {19, text("Marvell Armada instruction extensions")},
};

// The numbering starts again at 0 and is independent of armIsaFeatures: 3 is NEON here but the
// ARMv6 instruction set there, so a number has a meaning only together with its selector. Rows 0
// to 2 are the XScale and Wireless MMX family, rows 3 to 5 are NEON. Half precision appears in
// both ARM tables, as 4 here for NEON and as 16 there for VFPv3, and the two are separate
// features.
inline constexpr TextRow armSimdFeatures[] = {
    {0, text("XScale instructions")},
    {1, text("Wireless MMX instruction set")},
    {2, text("Wireless MMX 2 instruction set")},
    {3, text("NEON (Advanced SIMD) instruction set")},
    {4, text("NEON (Advanced SIMD) half-precision extension")},
    {5, text("NEON (Advanced SIMD) v2 instruction set")},
};

// Holds just what ARM adds to the generic system features. Asked through
// zevEnumerationArmSystemFeature, zevSystemFeatureCycleCounter is not found here and gets "CPU
// cycle counter" from the fallback. The values in this table must stay clear of 0 to 5: this table
// is searched before genericSystemFeatures, so a row with one of those numbers would hide the
// generic text on ARM.
inline constexpr TextRow armSystemFeatures[] = {
    {zevArmSystemFeatureVFPVectorMode, text("Hardware VFP vector mode")},
};

// Zero is a real feature number here, not a mark for "none": 0 gives the text for Release 2, which
// one row states for MIPS32 and MIPS64 together. Row 2 covers the FPU's single, double and word
// formats; the paired-single format is a feature of its own, number 2 of mipsSimdFeatures. The DSP
// extensions are in that table too, so look in both before adding a MIPS feature.
inline constexpr TextRow mipsIsaFeatures[] = {
    {0, text("MIPS32/MIPS64 Release 2 architecture")},
    {1, text("MicroMIPS extension")},
    {2, text("FPU with S, D, and W formats")},
    {3, text("Multi-threading extension")},
    {4, text("MIPS16 extension")},
    {5, text("SmartMIPS extension")},
};

// A key is the number of one feature, not a mask. MIPS3D is 1; a caller who passes the mask 1 << 1
// = 2 instead gets "Paired-single instructions", a wrong text and no error, and the mask of
// features 3 and 4 together, 8 + 16 = 24, matches no row and gives an empty span. To describe a
// set, ask once for each feature in it. The DSP extension and its Release 2 have a row each, so a
// processor with both needs two lookups.
inline constexpr TextRow mipsSimdFeatures[] = {
    {0, text("MDMX instruction set")},
    {1, text("MIPS3D instruction set")},
    {2, text("Paired-single instructions")},
    {3, text("MIPS DSP extension")},
    {4, text("MIPS DSP Release 2 extension")},
    {5, text("Loongson (Godson) MMX instruction set")},
    {6, text("Ingenic Media Extension")},
};

// Which table answers a selector; a value it has no text for is looked up in the fallback. The
// two processor names are not constants and are answered from ProcessorInfo instead.
struct Selector {
    // The key of the row, compared with the enumeration the caller passes. The two tables after it
    // have the same type, so swapping them in an initializer still compiles; the order decides
    // which text wins if a number is in both. The fallback is a table and not another Selector, so
    // the search ends after at most two tables. An empty fallback, written {}, leaves the first
    // table as the only source.
    zevEnumeration enumeration;
    TextTable table;
    TextTable fallback;
};

// Give each enumeration one row, below the tables it names, since they must be declared first. On
// x86, zevX86SystemFeatureSSE is found in x86SystemFeatures as "SSE registers", while
// zevSystemFeatureAddressSpace64 is not and falls back to "64-bit address space". MIPS, PowerPC,
// IA64 and SPARC have no system features of their own, so the generic table is their first one; if
// one gains its own table, move the generic table to the fallback, or its texts are lost for that
// architecture. The ISA and SIMD rows have no fallback, because their numbers mean different
// things on each architecture.
inline constexpr Selector selectors[] = {
    {zevEnumerationStatus,               statuses,              {}},
    {zevEnumerationCpuArchitecture,      architectures,         {}},
    {zevEnumerationCpuVendor,            vendorTexts,           {}},
    {zevEnumerationCpuMicroarchitecture, microarchitectures,    {}},
    {zevEnumerationX86IsaFeature,        x86IsaFeatures,        {}},
    {zevEnumerationArmIsaFeature,        armIsaFeatures,        {}},
    {zevEnumerationMipsIsaFeature,       mipsIsaFeatures,       {}},
    {zevEnumerationX86SimdFeature,       x86SimdFeatures,       {}},
    {zevEnumerationArmSimdFeature,       armSimdFeatures,       {}},
    {zevEnumerationMipsSimdFeature,      mipsSimdFeatures,      {}},
    {zevEnumerationGenericSystemFeature, genericSystemFeatures, {}},
    {zevEnumerationX86SystemFeature,     x86SystemFeatures,     genericSystemFeatures},
    {zevEnumerationArmSystemFeature,     armSystemFeatures,     genericSystemFeatures},
    {zevEnumerationMipsSystemFeature,    genericSystemFeatures, {}},
    {zevEnumerationPowerPCSystemFeature, genericSystemFeatures, {}},
    {zevEnumerationIA64SystemFeature,    genericSystemFeatures, {}},
    {zevEnumerationSparcSystemFeature,   genericSystemFeatures, {}},
};

// The text of (enumeration, value), or an empty span when there is none. The names come from
// info, and are empty until identification has built them.
TextSpan enumerationText(const ProcessorInfo& info, zevEnumeration enumeration, zev32u value);

} // namespace zevra::texts
