// SPDX-License-Identifier: BSD-3-Clause
/*
 * All 91 exports of the library, each named once: the 54 computational ones of the export table
 * (base/computational_exports.h), then the 37 others in the order of zevra.h, which declares
 * exactly these, as a test checks. The build takes its lists of symbols from here
 * (cmake/public_functions.cmake reads the first name after "X(" on each line of both files).
 */
#ifndef ZEVRA_EXPORTS_H
#define ZEVRA_EXPORTS_H

#include "base/computational_exports.h"

#define ZEVRA_OTHER_EXPORTS(X)                                    \
    X(zevLibrary_Init)                                            \
    X(zevLibrary_Release)                                         \
    X(zevLibrary_GetVersion)                                      \
    X(zevLibrary_GetString)                                       \
    X(zevLibrary_GetCpuArchitecture)                              \
    X(zevLibrary_GetCpuVendor)                                    \
    X(zevLibrary_GetCpuMicroarchitecture)                         \
    X(zevLibrary_GetCpuIsaFeatures)                               \
    X(zevLibrary_GetCpuSimdFeatures)                              \
    X(zevLibrary_GetCpuSystemFeatures)                            \
    X(zevLibrary_GetLogicalCoresCount)                            \
    X(zevLibrary_GetCpuDataCacheSize)                             \
    X(zevLibrary_GetCpuInstructionCacheSize)                      \
    X(zevLibrary_GetTimerTicks)                                   \
    X(zevLibrary_GetTimerFrequency)                               \
    X(zevLibrary_GetTimerAccuracy)                                \
    X(zevLibrary_GetCpuCyclesAcquire)                             \
    X(zevLibrary_GetCpuCyclesRelease)                             \
    X(zevLibrary_GetEnergyCounterAcquire)                         \
    X(zevLibrary_GetEnergyCounterRelease)                         \
    X(zevRandom_WELL1024a_Init)                                   \
    X(zevRandom_WELL1024a_Init_V32u)                              \
    X(zevRandom_WELL1024a_GenerateDiscreteUniform__V32u)          \
    X(zevRandom_WELL1024a_GenerateDiscreteUniform_S32uS32u_V32u)  \
    X(zevRandom_WELL1024a_GenerateFPUniform_S32fS32f_V32f)        \
    X(zevRandom_WELL1024a_GenerateFPUniform_S64fS64f_V64f)        \
    X(zevRandom_WELL1024a_GenerateUniform_S32fS32f_V32f_Acc32)    \
    X(zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc32)    \
    X(zevRandom_WELL1024a_GenerateUniform_S64fS64f_V64f_Acc64)    \
    X(zevAtomic_Swap_Relaxed_S32uS32u_S32u)                       \
    X(zevAtomic_Swap_Acquire_S32uS32u_S32u)                       \
    X(zevAtomic_Swap_Release_S32uS32u_S32u)                       \
    X(zevAtomic_Swap_Ordered_S32uS32u_S32u)                       \
    X(zevAtomic_CompareAndSwap_Relaxed_S32uS32uS32u)              \
    X(zevAtomic_CompareAndSwap_Acquire_S32uS32uS32u)              \
    X(zevAtomic_CompareAndSwap_Release_S32uS32uS32u)              \
    X(zevAtomic_CompareAndSwap_Ordered_S32uS32uS32u)

#define ZEVRA_EXPORTS(X) ZEVRA_COMPUTATIONAL_EXPORTS(X) ZEVRA_OTHER_EXPORTS(X)

#endif
