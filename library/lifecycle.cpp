// SPDX-License-Identifier: BSD-3-Clause
// Initialisation, release and version.
//
// Nothing runs when the library is loaded: there are no constructors, the slots and ProcessorInfo
// are constant-initialised, and everything else waits for zevLibrary_Init.
#include "library/lifecycle.h"

#include "base/shared_fields.h"
#include "base/streaming.h"
#include "cpu/identification.h"
#include "library/dispatch.h"
#include "library/slots.h"

namespace zevra {

constinit zevSize streamingThreshold = ~zevSize(0);

namespace {
// From the top-level CMakeLists.txt (library/CMakeLists.txt).
constexpr zevLibraryVersion version{ZEVRA_VERSION_MAJOR, ZEVRA_VERSION_MINOR, ZEVRA_VERSION_PATCH, ZEVRA_BUILD_NUMBER,
                                    ZEVRA_RELEASE_NAME};
}

void describeProcessor(const ProcessorReader& reader, ProcessorInfo& info)
{
    identifyProcessor(reader, info);
    info.preferenceChain = preferenceChainOf(info.microarchitecture);
}

} // namespace zevra

// Neither step can fail. The description and the choices are made in storage of this call's own
// and only then stored into the library's record and slots, value by value: two threads that
// initialise the library at once, or one that initialises it again while others use it, store
// the same values and can never leave a record or a slot half built.
extern "C" zevStatus zevLibrary_Init()
{
    zevra::ProcessorInfo description = zevra::unidentifiedProcessor();
    zevra::describeProcessor(zevra::runningProcessor(), description);
    zevra::publishProcessorInfo(description, zevra::processorInfo);
    zevra::selectImplementations(description, zevra::slots);
    const zevra::CacheHierarchy& caches = description.caches;
    zevra::relaxedStore(zevra::streamingThreshold,
                        zevra::streamingThresholdFor(caches.level3.size ? caches.level3.size : caches.level2.size));
    return zevStatusOk;
}

extern "C" zevStatus zevLibrary_Release()
{
    return zevStatusOk;
}

extern "C" const zevLibraryVersion* zevLibrary_GetVersion()
{
    return &zevra::version;
}
