/* SPDX-License-Identifier: BSD-3-Clause */
/*
 * zevra: numerical primitives for x86-64.
 *
 * The whole public interface of libzevra.so and zevra.dll. Plain C99; every function has C linkage.
 *
 * Conventions
 * - Every function returns a zevStatus, except zevLibrary_GetVersion.
 * - Functions that check their arguments do so before anything else: for each pointer the null
 *   check before its alignment check (alignment = element size), all pointer checks before value
 *   checks; the first failing check decides and nothing is written.
 * - The zevCore_* and zevMath_* functions check nothing and always return zevStatusOk. A length
 *   of 0 touches no element (the reductions still store +0.0).
 * - Texts are returned without a terminating zero, with their length.
 * - Floating-point functions compute in the calling thread's rounding mode and never change it.
 * - Results are specified bit for bit, NaN payloads and signed zeros included, with one freedom:
 *   when both operands of one floating-point operation are NaN, which operand's payload the
 *   result carries is not fixed (builds with different compilers may differ there).
 * - Arrays, outputs and counter states may be at any address, unless a function checks its
 *   alignment (and then says so with zevStatusMisalignedPointer).
 * - An output is either the very same array as an input (where a function says that it may be)
 *   or does not overlap it: an output that overlaps an input shifted by some elements gives
 *   different bits in different implementations.
 *
 * Initialisation
 * - Call zevLibrary_Init once, before other threads use the library. It identifies the processor
 *   and points each of the 54 zevCore_* and zevMath_* functions at the best implementation for it.
 * - Where a processor with AVX2, under a system that saves the AVX registers, has no kernel tuned
 *   for it (every Intel core since Skylake, every AMD Zen), the 46 element-wise zevCore_*
 *   functions run the portable algorithm in 256-bit lanes: exactly the same results, measured
 *   2.4 times as fast at 1 K elements and 1.5 times at 64 K (medians over the 46), and
 *   zevMath_Exp/Log/Sin/Tan_V64f_V64f run their portable arithmetic in four AVX2 lanes, the
 *   same bits, 1.8 to 2.5 times as fast at 1 K elements; where the processor also has AVX-512
 *   (F, CD, DQ, BW and VL, its registers saved: Intel's server cores since Skylake's, AMD's Zen 4
 *   and later), in eight AVX-512 lanes, the same bits again, 1.5 to 2.3 times as fast as in AVX2
 *   lanes. The reductions add strictly in order there, as the portable code does.
 * - On those processors with AVX-512, 44 of the element-wise zevCore_* functions (all but the
 *   Negate of 8- and 16-bit elements) run the same loops in 512-bit lanes: the same results
 *   again, 1.8 times as fast as in 256-bit lanes at 1 K elements (geometric mean over the 44).
 * - Before zevLibrary_Init the zevCore_* and zevMath_* functions run their portable
 *   implementations (correct everywhere, just not tuned); the processor queries answer with empty
 *   values (architecture x86, everything else 0).
 * - The timer, cycle-counter, atomic and random functions need no initialisation.
 */
#ifndef ZEVRA_H
#define ZEVRA_H

#include <stdint.h>

/*
 * ZEV_API, the declaration of every function below.
 * - Windows: __declspec(dllimport), the functions of zevra.dll, which a program links through the
 *   import library zevra.lib (MSVC) or libzevra.dll.a (MinGW). A program linked with the static
 *   library instead defines ZEV_STATIC before it includes this header, as the CMake target
 *   zevra::zevra_static does for its users: the functions are then plain external ones. (The
 *   library's own objects are compiled so too; the DLL's exports are listed in its .def file.)
 * - Elsewhere the default visibility, with which libzevra.so exports these functions and only
 *   these; ZEV_STATIC changes nothing there.
 */
#if defined(_WIN32)
#if defined(ZEV_STATIC)
#define ZEV_API
#else
#define ZEV_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define ZEV_API __attribute__((visibility("default")))
#else
#define ZEV_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------
 * Element types
 */
typedef uint8_t zev8u;
typedef int8_t zev8s;
typedef uint16_t zev16u;
typedef int16_t zev16s;
typedef uint32_t zev32u;
typedef int32_t zev32s;
typedef uint64_t zev64u;
typedef int64_t zev64s;
typedef float zev32f;  /* IEEE 754 binary32 */
typedef double zev64f; /* IEEE 754 binary64 */

/* An element count for the vector functions, a byte count for texts. */
typedef uint64_t zevSize;

/* ---------------------------------------------------------------------------------------------
 * Status codes
 */
typedef zev32u zevStatus;
enum {
    zevStatusOk = 0,
    zevStatusNullPointer = 1,
    zevStatusMisalignedPointer = 2,
    zevStatusInvalidArgument = 3,
    zevStatusInvalidData = 4,         /* defined; never returned */
    zevStatusInvalidState = 5,
    zevStatusUnsupportedHardware = 6, /* defined; never returned */
    zevStatusUnsupportedSoftware = 7,
    zevStatusInsufficientBuffer = 8,
    zevStatusOutOfMemory = 9,         /* defined; never returned (nothing is allocated) */
    zevStatusSystemError = 10
};

/* ---------------------------------------------------------------------------------------------
 * Processor description
 */
typedef zev32u zevCpuArchitecture;
enum {
    zevCpuArchitectureUnknown = 0,
    zevCpuArchitectureX86 = 1,
    zevCpuArchitectureARM = 2,
    zevCpuArchitectureMIPS = 3,
    zevCpuArchitecturePowerPC = 4,
    zevCpuArchitectureIA64 = 5,
    zevCpuArchitectureSPARC = 6
};

typedef zev32u zevCpuVendor;
enum {
    zevCpuVendorUnknown = 0,
    /* x86 vendors: the only ones that identification can report */
    zevCpuVendorIntel = 1,
    zevCpuVendorAMD = 2,
    zevCpuVendorVIA = 3,
    zevCpuVendorTransmeta = 4,
    zevCpuVendorCyrix = 5,
    zevCpuVendorRise = 6,
    zevCpuVendorNationalSemiconductor = 7,
    zevCpuVendorSiS = 8,
    zevCpuVendorNexGen = 9,
    zevCpuVendorUMC = 10,
    zevCpuVendorRDCSemiconductor = 11,
    zevCpuVendorDMPElectronics = 12,
    /* ARM vendors */
    zevCpuVendorARM = 20,
    zevCpuVendorMarvell = 21,
    zevCpuVendorQualcomm = 22,
    zevCpuVendorDEC = 23,
    zevCpuVendorTexasInstruments = 24,
    zevCpuVendorApple = 25,
    /* MIPS vendors */
    zevCpuVendorIngenic = 40,
    zevCpuVendorInstituteofComputingTechnology = 41,
    zevCpuVendorMIPS = 42,
    /* PowerPC vendors */
    zevCpuVendorIBM = 50,
    zevCpuVendorMotorola = 51,
    zevCpuVendorPASemi = 52,
    /* SPARC vendors */
    zevCpuVendorSun = 60,
    zevCpuVendorOracle = 61,
    zevCpuVendorFujitsu = 62,
    zevCpuVendorMCST = 63
};

/* Architecture in bits 31-24, designing vendor in bits 23-16, index in bits 15-0; 0 is unknown. */
typedef zev32u zevCpuMicroarchitecture;
enum {
    zevCpuMicroarchitectureUnknown = 0,

    zevCpuMicroarchitectureP5 = 0x01010001,
    zevCpuMicroarchitectureP6 = 0x01010002,
    zevCpuMicroarchitectureWillamette = 0x01010003,
    zevCpuMicroarchitecturePrescott = 0x01010004,
    zevCpuMicroarchitectureDothan = 0x01010005,
    zevCpuMicroarchitectureYonah = 0x01010006,
    zevCpuMicroarchitectureConroe = 0x01010007,
    zevCpuMicroarchitecturePenryn = 0x01010008,
    zevCpuMicroarchitectureBonnell = 0x01010009,
    zevCpuMicroarchitectureNehalem = 0x0101000A,
    zevCpuMicroarchitectureSandyBridge = 0x0101000B,
    zevCpuMicroarchitectureSaltwell = 0x0101000C,
    zevCpuMicroarchitectureIvyBridge = 0x0101000D,
    zevCpuMicroarchitectureHaswell = 0x0101000E,
    zevCpuMicroarchitectureKnightsFerry = 0x01010100,
    zevCpuMicroarchitectureKnightsCorner = 0x01010101,

    zevCpuMicroarchitectureK5 = 0x01020001,
    zevCpuMicroarchitectureK6 = 0x01020002,
    zevCpuMicroarchitectureK7 = 0x01020003,
    zevCpuMicroarchitectureGeode = 0x01020004,
    zevCpuMicroarchitectureK8 = 0x01020005,
    zevCpuMicroarchitectureK10 = 0x01020006,
    zevCpuMicroarchitectureBobcat = 0x01020007,
    zevCpuMicroarchitectureBulldozer = 0x01020008,
    zevCpuMicroarchitecturePiledriver = 0x01020009,
    zevCpuMicroarchitectureJaguar = 0x0102000A,
    zevCpuMicroarchitectureSteamroller = 0x0102000B,

    zevCpuMicroarchitectureStrongARM = 0x02010001,
    zevCpuMicroarchitectureXScale = 0x02010002,

    zevCpuMicroarchitectureARM7 = 0x02140001,
    zevCpuMicroarchitectureARM9 = 0x02140002,
    zevCpuMicroarchitectureARM11 = 0x02140003,
    zevCpuMicroarchitectureCortexA5 = 0x02140004,
    zevCpuMicroarchitectureCortexA7 = 0x02140005,
    zevCpuMicroarchitectureCortexA8 = 0x02140006,
    zevCpuMicroarchitectureCortexA9 = 0x02140007,
    zevCpuMicroarchitectureCortexA15 = 0x02140008,

    zevCpuMicroarchitecturePJ1 = 0x02150001,
    zevCpuMicroarchitecturePJ4 = 0x02150002,

    zevCpuMicroarchitectureScorpion = 0x02160001,
    zevCpuMicroarchitectureKrait = 0x02160002,

    zevCpuMicroarchitectureSwift = 0x02190001,

    zevCpuMicroarchitectureXBurst = 0x03280001,
    zevCpuMicroarchitectureXBurst2 = 0x03280002,

    zevCpuMicroarchitectureMIPS24K = 0x032A0001,
    zevCpuMicroarchitectureMIPS34K = 0x032A0002,
    zevCpuMicroarchitectureMIPS74K = 0x032A0003,

    zevCpuMicroarchitectureItanium = 0x05010001,
    zevCpuMicroarchitectureItanium2 = 0x05010002
};

/*
 * Feature bits. Each constant is a bit number in one of the three 64-bit masks returned by
 * zevLibrary_GetCpuIsaFeatures, zevLibrary_GetCpuSimdFeatures and zevLibrary_GetCpuSystemFeatures,
 * and the value that zevLibrary_GetString describes for the matching enumeration.
 * Test a bit with: (mask >> zevX86SimdFeatureAVX) & 1, or mask & ZEV_FEATURE_MASK(bit).
 */
#define ZEV_FEATURE_MASK(bit) ((zev64u)1 << (bit))

/* Bits of the ISA mask (zevEnumerationX86IsaFeature). */
enum {
    zevX86IsaFeatureX87 = 0,
    zevX86IsaFeatureCPUID = 1,
    zevX86IsaFeatureRDTSC = 2,
    zevX86IsaFeatureCMOV = 3,
    zevX86IsaFeatureSYSENTER = 4,
    zevX86IsaFeatureSYSCALL = 5,
    zevX86IsaFeatureMSR = 6,
    zevX86IsaFeatureCLFLUSH = 7,
    zevX86IsaFeatureMONITOR = 8,
    zevX86IsaFeatureFXSAVE = 9,
    zevX86IsaFeatureXSAVE = 10,
    zevX86IsaFeatureCMPXCHG8B = 11,
    zevX86IsaFeatureCMPXCHG16B = 12,
    zevX86IsaFeatureX86_64 = 13,
    zevX86IsaFeatureLAHFSAHF64 = 14,
    zevX86IsaFeatureFSGSBASE = 15,
    zevX86IsaFeatureMOVBE = 16,
    zevX86IsaFeaturePOPCNT = 17,
    zevX86IsaFeatureLZCNT = 18,
    zevX86IsaFeatureBMI = 19,
    zevX86IsaFeatureBMI2 = 20,
    zevX86IsaFeatureTBM = 21,
    zevX86IsaFeatureRDRAND = 22,
    zevX86IsaFeaturePadlockACE = 23,
    zevX86IsaFeaturePadlockACE2 = 24,
    zevX86IsaFeaturePadlockRNG = 25,
    zevX86IsaFeaturePadlockPHE = 26,
    zevX86IsaFeaturePadlockPMM = 27,
    zevX86IsaFeatureAES = 28,
    zevX86IsaFeaturePCLMULQDQ = 29,
    zevX86IsaFeatureRDTSCP = 30,
    zevX86IsaFeatureLWP = 31,
    zevX86IsaFeatureHLE = 32,
    zevX86IsaFeatureRTM = 33,
    zevX86IsaFeatureXTEST = 34,
    zevX86IsaFeatureRDSEED = 35,
    zevX86IsaFeatureADX = 36
};

/* Bits of the SIMD mask (zevEnumerationX86SimdFeature). */
enum {
    zevX86SimdFeatureMMX = 0,
    zevX86SimdFeatureMMXPlus = 1,
    zevX86SimdFeatureEMMX = 2,
    zevX86SimdFeature3dNow = 3,
    zevX86SimdFeature3dNowPlus = 4,
    zevX86SimdFeature3dNowPrefetch = 5,
    zevX86SimdFeatureGeode3dNow = 6,
    zevX86SimdFeatureSSE = 7,
    zevX86SimdFeatureSSE2 = 8,
    zevX86SimdFeatureSSE3 = 9,
    zevX86SimdFeatureSSSE3 = 10,
    zevX86SimdFeatureSSE4_1 = 11,
    zevX86SimdFeatureSSE4_2 = 12,
    zevX86SimdFeatureSSE4A = 13,
    zevX86SimdFeatureAVX = 14,
    zevX86SimdFeatureAVX2 = 15,
    zevX86SimdFeatureXOP = 16,
    zevX86SimdFeatureF16C = 17,
    zevX86SimdFeatureFMA3 = 18,
    zevX86SimdFeatureFMA4 = 19,
    zevX86SimdFeatureKNF = 20,
    zevX86SimdFeatureKNC = 21
};

/* Bits 0-5 of the system mask: architecture-independent (zevEnumerationGenericSystemFeature). */
enum {
    zevSystemFeatureCycleCounter = 0,
    zevSystemFeatureCycleCounter64 = 1,
    zevSystemFeatureAddressSpace64 = 2,
    zevSystemFeatureGPRegisters64 = 3,
    zevSystemFeatureMisalignedAccess = 4,
    zevSystemFeatureSingleThread = 5
};

/* Bits 32 and up of the system mask on x86 (zevEnumerationX86SystemFeature). FPU, SSE and AVX
 * mean that the operating system saves and restores that register state. */
enum {
    zevX86SystemFeatureFPU = 32,
    zevX86SystemFeatureSSE = 33,
    zevX86SystemFeatureAVX = 34,
    zevX86SystemFeatureMisalignedSSE = 35,
    zevX86SystemFeaturePadlockACE = 36,
    zevX86SystemFeaturePadlockACE2 = 37,
    zevX86SystemFeaturePadlockRNG = 38,
    zevX86SystemFeaturePadlockPHE = 39,
    zevX86SystemFeaturePadlockPMM = 40,
    zevX86SystemFeatureMIC = 41
};

/* The one ARM system bit that has a text of its own (zevEnumerationArmSystemFeature). */
enum { zevArmSystemFeatureVFPVectorMode = 32 };

/* Selector of zevLibrary_GetString: which enumeration the value belongs to. */
typedef zev32u zevEnumeration;
enum {
    zevEnumerationStatus = 0,
    zevEnumerationCpuArchitecture = 1,
    zevEnumerationCpuVendor = 2,
    zevEnumerationCpuMicroarchitecture = 3,
    zevEnumerationCpuModelName = 4, /* value ignored */
    zevEnumerationCpuFullName = 5,  /* value ignored */
    zevEnumerationX86IsaFeature = 0x101,
    zevEnumerationArmIsaFeature = 0x102,
    zevEnumerationMipsIsaFeature = 0x103,
    zevEnumerationX86SimdFeature = 0x201,
    zevEnumerationArmSimdFeature = 0x202,
    zevEnumerationMipsSimdFeature = 0x203,
    zevEnumerationGenericSystemFeature = 0x300,
    zevEnumerationX86SystemFeature = 0x301,
    zevEnumerationArmSystemFeature = 0x302,
    zevEnumerationMipsSystemFeature = 0x303,
    zevEnumerationPowerPCSystemFeature = 0x304,
    zevEnumerationIA64SystemFeature = 0x305,
    zevEnumerationSparcSystemFeature = 0x306
};

/* ---------------------------------------------------------------------------------------------
 * Records
 */
typedef struct zevLibraryVersion {
    zev32u major;
    zev32u minor;
    zev32u patchLevel;
    zev32u build;
    const char* releaseName; /* zero-terminated */
} zevLibraryVersion;

/* A WELL1024a generator. The caller owns it; copy it byte for byte to save and resume a stream.
 * Set it up with zevRandom_WELL1024a_Init or zevRandom_WELL1024a_Init_V32u; 4-byte aligned. */
typedef struct zevRandom_WELL1024a {
    zev32u state[32];
    zev32u index; /* 0..31 */
} zevRandom_WELL1024a;

/* ---------------------------------------------------------------------------------------------
 * Library: initialisation, version, processor queries, texts
 */
ZEV_API zevStatus zevLibrary_Init(void);
ZEV_API zevStatus zevLibrary_Release(void); /* does nothing; the library stays initialised */
ZEV_API const zevLibraryVersion* zevLibrary_GetVersion(void);

/* Copies the text of (enumeration, value) into buffer without a terminating zero. On entry
 * *length is the capacity in bytes, on return the text's length. A text longer than the capacity
 * gives zevStatusInsufficientBuffer with the required length and leaves the buffer untouched. */
ZEV_API zevStatus zevLibrary_GetString(zevEnumeration enumeration, zev32u value, void* buffer, zevSize* length);

ZEV_API zevStatus zevLibrary_GetCpuArchitecture(zevCpuArchitecture* architecture);
ZEV_API zevStatus zevLibrary_GetCpuVendor(zevCpuVendor* vendor);
ZEV_API zevStatus zevLibrary_GetCpuMicroarchitecture(zevCpuMicroarchitecture* microarchitecture);
ZEV_API zevStatus zevLibrary_GetCpuIsaFeatures(zev64u* isaFeatures);
ZEV_API zevStatus zevLibrary_GetCpuSimdFeatures(zev64u* simdFeatures);
ZEV_API zevStatus zevLibrary_GetCpuSystemFeatures(zev64u* systemFeatures);
ZEV_API zevStatus zevLibrary_GetLogicalCoresCount(zev32u* logicalCoresCount);
/* Levels 0-3; levels 2 and 3 are the unified caches for both; any other level gives 0. */
ZEV_API zevStatus zevLibrary_GetCpuDataCacheSize(zev32u level, zev32u* cacheSize);
ZEV_API zevStatus zevLibrary_GetCpuInstructionCacheSize(zev32u level, zev32u* cacheSize);

/* ---------------------------------------------------------------------------------------------
 * Library: timer and counters
 *
 * The timer is the system's monotonic clock (CLOCK_MONOTONIC) counted in nanoseconds: its
 * frequency is 1000000000 ticks per second and its accuracy 1 ns per tick.
 */
ZEV_API zevStatus zevLibrary_GetTimerTicks(zev64u* ticks);
ZEV_API zevStatus zevLibrary_GetTimerFrequency(zev64u* frequency);
ZEV_API zevStatus zevLibrary_GetTimerAccuracy(zev64u* accuracy);

/* Cycle counter: state is 0 when idle; Acquire stores a start reading, Release writes the cycles
 * since then and sets state back to 0 (zevStatusInvalidState if there was no start reading). */
ZEV_API zevStatus zevLibrary_GetCpuCyclesAcquire(zev64u* state);
ZEV_API zevStatus zevLibrary_GetCpuCyclesRelease(zev64u* state, zev64u* cycles);

/* Energy counters are not supported: both report zevStatusUnsupportedSoftware after their checks.
 * The state record is the caller's; the library never reads or writes it. */
ZEV_API zevStatus zevLibrary_GetEnergyCounterAcquire(zev32u type, void* state);
ZEV_API zevStatus zevLibrary_GetEnergyCounterRelease(void* state, zev64u* measurement);

/* ---------------------------------------------------------------------------------------------
 * Core: element-wise arithmetic and reductions
 *
 * Narrower inputs are widened (zero extension for unsigned, sign extension for signed); integer
 * results wrap modulo 2^width. Floating-point results are one IEEE operation per element;
 * MultiplyAdd rounds the product and then the sum (never fused). The output may be the very same
 * array as an input of the same type.
 */
ZEV_API zevStatus zevCore_Add_V8uV8u_V8u(const zev8u* x, const zev8u* y, zev8u* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V8uV8u_V16u(const zev8u* x, const zev8u* y, zev16u* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V8sV8s_V16s(const zev8s* x, const zev8s* y, zev16s* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V16uV16u_V16u(const zev16u* x, const zev16u* y, zev16u* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V16uV16u_V32u(const zev16u* x, const zev16u* y, zev32u* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V16sV16s_V32s(const zev16s* x, const zev16s* y, zev32s* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V32uV32u_V32u(const zev32u* x, const zev32u* y, zev32u* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V32uV32u_V64u(const zev32u* x, const zev32u* y, zev64u* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V32sV32s_V64s(const zev32s* x, const zev32s* y, zev64s* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V64uV64u_V64u(const zev64u* x, const zev64u* y, zev64u* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V32fV32f_V32f(const zev32f* x, const zev32f* y, zev32f* result, zevSize length);
ZEV_API zevStatus zevCore_Add_V64fV64f_V64f(const zev64f* x, const zev64f* y, zev64f* result, zevSize length);

/* x minus y; unsigned widening differences wrap (0 - 1 as zev8u -> zev16u gives 65535). */
ZEV_API zevStatus zevCore_Subtract_V8uV8u_V8u(const zev8u* x, const zev8u* y, zev8u* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V8uV8u_V16u(const zev8u* x, const zev8u* y, zev16u* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V8sV8s_V16s(const zev8s* x, const zev8s* y, zev16s* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V16uV16u_V16u(const zev16u* x, const zev16u* y, zev16u* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V16uV16u_V32u(const zev16u* x, const zev16u* y, zev32u* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V16sV16s_V32s(const zev16s* x, const zev16s* y, zev32s* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V32uV32u_V32u(const zev32u* x, const zev32u* y, zev32u* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V32uV32u_V64u(const zev32u* x, const zev32u* y, zev64u* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V32sV32s_V64s(const zev32s* x, const zev32s* y, zev64s* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V64uV64u_V64u(const zev64u* x, const zev64u* y, zev64u* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V32fV32f_V32f(const zev32f* x, const zev32f* y, zev32f* result, zevSize length);
ZEV_API zevStatus zevCore_Subtract_V64fV64f_V64f(const zev64f* x, const zev64f* y, zev64f* result, zevSize length);

ZEV_API zevStatus zevCore_Multiply_V8uV8u_V8u(const zev8u* x, const zev8u* y, zev8u* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V8uV8u_V16u(const zev8u* x, const zev8u* y, zev16u* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V8sV8s_V16s(const zev8s* x, const zev8s* y, zev16s* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V16uV16u_V16u(const zev16u* x, const zev16u* y, zev16u* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V16uV16u_V32u(const zev16u* x, const zev16u* y, zev32u* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V16sV16s_V32s(const zev16s* x, const zev16s* y, zev32s* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V32uV32u_V32u(const zev32u* x, const zev32u* y, zev32u* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V32uV32u_V64u(const zev32u* x, const zev32u* y, zev64u* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V32sV32s_V64s(const zev32s* x, const zev32s* y, zev64s* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V64uV64u_V64u(const zev64u* x, const zev64u* y, zev64u* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V32fV32f_V32f(const zev32f* x, const zev32f* y, zev32f* result, zevSize length);
ZEV_API zevStatus zevCore_Multiply_V64fV64f_V64f(const zev64f* x, const zev64f* y, zev64f* result, zevSize length);

/* result[i] = x[i] * y[i] + z[i], the product rounded before the sum. */
ZEV_API zevStatus zevCore_MultiplyAdd_V32fV32fV32f_V32f(const zev32f* x, const zev32f* y, const zev32f* z, zev32f* result, zevSize length);
ZEV_API zevStatus zevCore_MultiplyAdd_V64fV64fV64f_V64f(const zev64f* x, const zev64f* y, const zev64f* z, zev64f* result, zevSize length);
/* z[i] = x[i] * s + z[i] in place, with s = *y read once before the first element. */
ZEV_API zevStatus zevCore_MultiplyAdd_V32fS32fIV32f_IV32f(const zev32f* x, const zev32f* y, zev32f* z, zevSize length);
ZEV_API zevStatus zevCore_MultiplyAdd_V64fS64fIV64f_IV64f(const zev64f* x, const zev64f* y, zev64f* z, zevSize length);

/* Integers wrap (the most negative value stays itself); floats have their sign bit flipped. */
ZEV_API zevStatus zevCore_Negate_V8s_V8s(const zev8s* x, zev8s* result, zevSize length);
ZEV_API zevStatus zevCore_Negate_V16s_V16s(const zev16s* x, zev16s* result, zevSize length);
ZEV_API zevStatus zevCore_Negate_V32s_V32s(const zev32s* x, zev32s* result, zevSize length);
ZEV_API zevStatus zevCore_Negate_V64s_V64s(const zev64s* x, zev64s* result, zevSize length);
ZEV_API zevStatus zevCore_Negate_V32f_V32f(const zev32f* x, zev32f* result, zevSize length);
ZEV_API zevStatus zevCore_Negate_V64f_V64f(const zev64f* x, zev64f* result, zevSize length);

/* Reductions store one value through result (+0.0 for length 0). The portable implementations
 * add the terms strictly in order; tuned kernels use several partial sums and may differ from it
 * in the last bits, but always give the same result for the same input. */
ZEV_API zevStatus zevCore_DotProduct_V32fV32f_S32f(const zev32f* x, const zev32f* y, zev32f* result, zevSize length);
ZEV_API zevStatus zevCore_DotProduct_V64fV64f_S64f(const zev64f* x, const zev64f* y, zev64f* result, zevSize length);
ZEV_API zevStatus zevCore_SumSquares_V32f_S32f(const zev32f* x, zev32f* result, zevSize length);
ZEV_API zevStatus zevCore_SumSquares_V64f_S64f(const zev64f* x, zev64f* result, zevSize length);

/* ---------------------------------------------------------------------------------------------
 * Math: elementary functions on arrays of doubles
 *
 * result[i] = f(x[i]); result may be x itself. Every implementation, whichever processor it is
 * chosen for, is measured against the exact function, correctly rounded, on the ranges named at
 * each function: its error there is at most the bound given, in ulps of the binade of the exact
 * value (2^-1074 for subnormal results). The bounds are those of the largest errors that a search
 * of 4.3 billion arguments per function found, drawn densely where each function's error peaks,
 * and every double near a multiple of pi/2 below 524288.6 for sin and tan (docs/accuracy.md); the
 * worst argument found is named at each range. The special values named are exact.
 *
 * Floating-point modes: the bounds hold in the default mode only, round-to-nearest without
 * flush-to-zero or denormals-are-zero. Every function computes in the caller's modes, which it
 * neither reads nor changes, and in any mode the implementations that agree in the default one
 * still give the same bits; but there the results are not bounded: sin(1.5707935039795053) is
 * 1.0000000002448841 under FE_DOWNWARD, exp(-352.81191478192989) is 99189 ulp off under
 * FE_UPWARD, and with flush-to-zero and denormals-are-zero (which any object built with
 * -ffast-math sets when it is loaded) log(5e-324) is -inf, exp(-740) is 0 and, in
 * zevCore_Add_V32fV32f_V32f, 1e-40f + 1e-40f is 0.
 *
 * Floating-point exception flags: no result depends on them, and no function reads or clears
 * one; the operations of its arithmetic may raise those named at each function. For a quiet NaN
 * exp and log avoid FE_INVALID where that costs nothing, but do not promise it: in the
 * implementations for processors with AVX (whose comparisons are quiet) and one element at a
 * time, in a library that gcc built. SSE comparisons signal on NaNs, and clang may compile a
 * quiet comparison into a signalling one.
 */

/* e^x. Accuracy: at most 1.1 ulp on [-745, 710] (the largest error found there,
 * exp(-261.66306064199756), 1.047 ulp) and at most 1.05 ulp on [-1, 1] (exp(0.36152396112410556),
 * 1.016 ulp), both in the Bulldozer kernel. +inf for x > 709.782712893384 (the largest x with a
 * finite result), +0 for x < -745.1332191019411, a NaN for a NaN. Flags: FE_INEXACT; FE_OVERFLOW
 * and FE_UNDERFLOW near and beyond the ends of its range (where the result is +inf or +0 too);
 * FE_INVALID for infinities, NaNs and arguments of magnitude above about 1e50, whose intermediate
 * values overflow. */
ZEV_API zevStatus zevMath_Exp_V64f_V64f(const zev64f* x, zev64f* result, zevSize length);
/* ln x. Accuracy: at most 1.6 ulp on all positive doubles (the largest error found,
 * log(0.7050057421169027), 1.557 ulp, just below sqrt(2)/2, which is also the worst of
 * [0.5, 2]), and measured apart on the subnormals (log(6.1548053069773041e-314), 0.501 ulp) and on
 * [0.5, 2]. -inf for +0, +inf for +inf, a NaN for -0, negative numbers, -inf and NaNs.
 * Flags: FE_INEXACT; FE_INVALID for NaNs and for no other argument; never FE_DIVBYZERO. */
ZEV_API zevStatus zevMath_Log_V64f_V64f(const zev64f* x, zev64f* result, zevSize length);
/* sin x, x in radians. Accuracy: at most 1.5 ulp on [-10, 10] (the largest error found there,
 * sin(-9.487289775557235), 1.457 ulp); at most 1.6 ulp on [-4e5, 4e5] and 0 < |x| <= 4e5
 * (sin(-89133.14157102193), 1.523 ulp), 4e5 < |x| <= 1e22 (sin(-2590584646435715), 1.519 ulp)
 * and 1e22 < |x| <= DBL_MAX, the largest double (sin(-1.7910620871679342e+220), 1.519 ulp). Every
 * finite argument is reduced by its nearest multiple n pi/2: by pi/2 in three parts below
 * 524288.61698514968 (the first argument whose multiple the first part no longer gives exactly),
 * and exactly, against 1216 bits of 2/pi in integer arithmetic with the same bits on every
 * processor, from there up and wherever the three-part reduction would leave its reduced argument
 * r too near a multiple of pi/2 for the rounding of n times its second part (from |n| = 23255,
 * |x| about 36527, on: where r's exponent is less than 4 or 5 above that product's). A NaN for
 * infinities and NaNs. Flags: FE_INEXACT; FE_UNDERFLOW for arguments near zero; FE_INVALID for
 * infinities and signalling NaNs only, as IEEE 754 asks. */
ZEV_API zevStatus zevMath_Sin_V64f_V64f(const zev64f* x, zev64f* result, zevSize length);
/* tan x, x in radians. Accuracy: at most 3.4 ulp on [-10, 10] and 0 < |x| <= 10 (the largest
 * error found, tan(-8.6393803435198606), 3.354 ulp); at most 3.8 ulp on [-4e5, 4e5]
 * (tan(-67868.611493427059), 3.731 ulp), 4e5 < |x| <= 1e22 (tan(20822327956498692), 3.699 ulp)
 * and 1e22 < |x| <= DBL_MAX (tan(-3.2076159848291936e+98), 3.704 ulp): near the ends of the reduced
 * argument's interval, where a tangent near 1 carries the rounding of the reduced argument
 * twice. The reduction is sin's. A NaN for infinities and NaNs. Flags: those of sin. */
ZEV_API zevStatus zevMath_Tan_V64f_V64f(const zev64f* x, zev64f* result, zevSize length);

/* ---------------------------------------------------------------------------------------------
 * Random: the WELL1024a generator and uniform distributions
 *
 * A generating function reads and writes the record while it writes the samples, and is compiled
 * on the promise that the two never share a byte: a samples array that overlaps the record gives
 * results that differ from build to build.
 */
ZEV_API zevStatus zevRandom_WELL1024a_Init(zevRandom_WELL1024a* state);
/* The 32 words as the state, unchanged; the seed must not overlap the record. 32 zero words are
 * refused with zevStatusInvalidArgument (the one state the generator never leaves: it would give
 * 0 forever) and nothing is written. */
ZEV_API zevStatus zevRandom_WELL1024a_Init_V32u(zevRandom_WELL1024a* state, const zev32u* seed);
/* Raw 32-bit outputs. state and samples must not overlap. */
ZEV_API zevStatus zevRandom_WELL1024a_GenerateDiscreteUniform__V32u(zevRandom_WELL1024a* state, zev32u* samples, zevSize length);
/* Every integer of [low, high] equally likely; low < high. state and samples must not overlap. */
ZEV_API zevStatus zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u(zevRandom_WELL1024a* state, zev32u low, zev32u high, zev32u* samples, zevSize length);
/* Every representable number of [low, high] equally likely; -inf < low < high < +inf. state and
 * samples must not overlap. */
ZEV_API zevStatus zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f(zevRandom_WELL1024a* state, zev32f low, zev32f high, zev32f* samples, zevSize length);
ZEV_API zevStatus zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f(zevRandom_WELL1024a* state, zev64f low, zev64f high, zev64f* samples, zevSize length);
/* Evenly spread over the real interval: low + r * (high - low) / 2^bits, r a 32- or 64-bit draw,
 * the product and the sum rounded one after the other; -inf < low < high < +inf. Every value is
 * finite and in [low, high], in every rounding mode: where high - low overflows (rounded to
 * nearest, whatever the caller's mode), the map runs on low / 2 and high / 2 and its values are
 * doubled; where (high - low) / 2^bits is below the smallest normal number, a value
 * is low + (r * (high - low)) / 2^bits; a value that rounding carries above high is high.
 * state and samples must not overlap. */
ZEV_API zevStatus zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32(zevRandom_WELL1024a* state, zev32f low, zev32f high, zev32f* samples, zevSize length);
ZEV_API zevStatus zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32(zevRandom_WELL1024a* state, zev64f low, zev64f high, zev64f* samples, zevSize length);
ZEV_API zevStatus zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64(zevRandom_WELL1024a* state, zev64f low, zev64f high, zev64f* samples, zevSize length);

/* ---------------------------------------------------------------------------------------------
 * Atomic: 32-bit swap and compare-and-swap
 *
 * Every variant is one locked instruction and so sequentially consistent; the order in the name
 * is the least ordering the caller asks for. value must be 4-byte aligned.
 */
ZEV_API zevStatus zevAtomic_Swap_Relaxed_S32uS32u_S32u(volatile zev32u* value, zev32u newValue, zev32u* oldValue);
ZEV_API zevStatus zevAtomic_Swap_Acquire_S32uS32u_S32u(volatile zev32u* value, zev32u newValue, zev32u* oldValue);
ZEV_API zevStatus zevAtomic_Swap_Release_S32uS32u_S32u(volatile zev32u* value, zev32u newValue, zev32u* oldValue);
ZEV_API zevStatus zevAtomic_Swap_Ordered_S32uS32u_S32u(volatile zev32u* value, zev32u newValue, zev32u* oldValue);
/* Stores newValue if the word holds oldValue: zevStatusOk if it did, zevStatusInvalidState if not. */
ZEV_API zevStatus zevAtomic_CompareAndSwap_Relaxed_S32uS32uS32u(volatile zev32u* value, zev32u newValue, zev32u oldValue);
ZEV_API zevStatus zevAtomic_CompareAndSwap_Acquire_S32uS32uS32u(volatile zev32u* value, zev32u newValue, zev32u oldValue);
ZEV_API zevStatus zevAtomic_CompareAndSwap_Release_S32uS32uS32u(volatile zev32u* value, zev32u newValue, zev32u oldValue);
ZEV_API zevStatus zevAtomic_CompareAndSwap_Ordered_S32uS32uS32u(volatile zev32u* value, zev32u newValue, zev32u oldValue);

#ifdef __cplusplus
}
#endif

#endif /* ZEVRA_H */
