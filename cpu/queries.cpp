// SPDX-License-Identifier: BSD-3-Clause
// The processor queries: copies of fields of the description zevLibrary_Init built. Before
// zevLibrary_Init they answer with the empty description, the architecture already x86.
//
// Each field is read with a relaxed atomic load, since a repeated zevLibrary_Init may store it
// at the same moment (base/shared_fields.h). Outputs whose alignment is not checked may be anywhere.
#include <iterator>

#include "base/memory.h"
#include "base/shared_fields.h"
#include "cpu/processor_info.h"
#include "zevra.h"

namespace zevra {
namespace {

template <class T>
zevStatus answer(T* output, T value)
{
    if (output == nullptr)
        return zevStatusNullPointer;
    unalignedStore(output, value);
    return zevStatusOk;
}

// The cache each level names, for data and for instructions; levels 2 and 3 are the same
// unified cache for both.
struct CacheLevel {
    CacheInfo CacheHierarchy::*data;
    CacheInfo CacheHierarchy::*instruction;
};

constexpr CacheLevel cacheLevels[] = {
    {&CacheHierarchy::level0Data, &CacheHierarchy::level0Instruction},
    {&CacheHierarchy::level1Data, &CacheHierarchy::level1Instruction},
    {&CacheHierarchy::level2, &CacheHierarchy::level2},
    {&CacheHierarchy::level3, &CacheHierarchy::level3},
};

zevStatus answerCacheSize(zev32u level, zev32u* cacheSize, CacheInfo CacheHierarchy::*CacheLevel::*kind)
{
    if (cacheSize == nullptr)
        return zevStatusNullPointer;
    if (!isElementAligned(cacheSize))
        return zevStatusMisalignedPointer;
    // A level without a cache is no error: its size is 0.
    *cacheSize = level < std::size(cacheLevels) ? relaxedLoad((processorInfo.caches.*(cacheLevels[level].*kind)).size) : 0;
    return zevStatusOk;
}

} // namespace
} // namespace zevra

using zevra::processorInfo;

extern "C" zevStatus zevLibrary_GetCpuArchitecture(zevCpuArchitecture* architecture)
{
    return zevra::answer<zevCpuArchitecture>(architecture, zevCpuArchitectureX86);
}

extern "C" zevStatus zevLibrary_GetCpuVendor(zevCpuVendor* vendor)
{
    return zevra::answer(vendor, zevra::relaxedLoad(processorInfo.vendor));
}

extern "C" zevStatus zevLibrary_GetCpuMicroarchitecture(zevCpuMicroarchitecture* microarchitecture)
{
    return zevra::answer(microarchitecture, zevra::relaxedLoad(processorInfo.microarchitecture));
}

extern "C" zevStatus zevLibrary_GetCpuIsaFeatures(zev64u* isaFeatures)
{
    return zevra::answer<zev64u>(isaFeatures, zevra::relaxedLoad(processorInfo.isaFeatures));
}

extern "C" zevStatus zevLibrary_GetCpuSimdFeatures(zev64u* simdFeatures)
{
    return zevra::answer<zev64u>(simdFeatures, zevra::relaxedLoad(processorInfo.simdFeatures));
}

extern "C" zevStatus zevLibrary_GetCpuSystemFeatures(zev64u* systemFeatures)
{
    return zevra::answer<zev64u>(systemFeatures, zevra::relaxedLoad(processorInfo.systemFeatures));
}

extern "C" zevStatus zevLibrary_GetLogicalCoresCount(zev32u* logicalCoresCount)
{
    return zevra::answer(logicalCoresCount, zevra::relaxedLoad(processorInfo.logicalCoresCount));
}

extern "C" zevStatus zevLibrary_GetCpuDataCacheSize(zev32u level, zev32u* cacheSize)
{
    return zevra::answerCacheSize(level, cacheSize, &zevra::CacheLevel::data);
}

extern "C" zevStatus zevLibrary_GetCpuInstructionCacheSize(zev32u level, zev32u* cacheSize)
{
    return zevra::answerCacheSize(level, cacheSize, &zevra::CacheLevel::instruction);
}
