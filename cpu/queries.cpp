// The processor queries: copies of fields of the description zevLibrary_Init built. Before
// zevLibrary_Init they answer with the empty description, the architecture already x86.
#include <cstdint>
#include <iterator>

#include "library/processor_info.h"
#include "zevra.h"

namespace zevra {
namespace {

template <class T>
zevStatus answer(T* output, T value)
{
    if (output == nullptr)
        return zevStatusNullPointer;
    *output = value;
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
    if (reinterpret_cast<uintptr_t>(cacheSize) % alignof(zev32u) != 0)
        return zevStatusMisalignedPointer;
    // A level without a cache is no error: its size is 0.
    *cacheSize = level < std::size(cacheLevels) ? (processorInfo.caches.*(cacheLevels[level].*kind)).size : 0;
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
    return zevra::answer(vendor, processorInfo.vendor);
}

extern "C" zevStatus zevLibrary_GetCpuMicroarchitecture(zevCpuMicroarchitecture* microarchitecture)
{
    return zevra::answer(microarchitecture, processorInfo.microarchitecture);
}

extern "C" zevStatus zevLibrary_GetCpuIsaFeatures(zev64u* isaFeatures)
{
    return zevra::answer<zev64u>(isaFeatures, processorInfo.isaFeatures);
}

extern "C" zevStatus zevLibrary_GetCpuSimdFeatures(zev64u* simdFeatures)
{
    return zevra::answer<zev64u>(simdFeatures, processorInfo.simdFeatures);
}

extern "C" zevStatus zevLibrary_GetCpuSystemFeatures(zev64u* systemFeatures)
{
    return zevra::answer<zev64u>(systemFeatures, processorInfo.systemFeatures);
}

extern "C" zevStatus zevLibrary_GetLogicalCoresCount(zev32u* logicalCoresCount)
{
    return zevra::answer(logicalCoresCount, processorInfo.logicalCoresCount);
}

extern "C" zevStatus zevLibrary_GetCpuDataCacheSize(zev32u level, zev32u* cacheSize)
{
    return zevra::answerCacheSize(level, cacheSize, &zevra::CacheLevel::data);
}

extern "C" zevStatus zevLibrary_GetCpuInstructionCacheSize(zev32u level, zev32u* cacheSize)
{
    return zevra::answerCacheSize(level, cacheSize, &zevra::CacheLevel::instruction);
}
