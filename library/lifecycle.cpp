// Initialisation, release and version.
//
// Nothing runs when the library is loaded: there are no constructors, the slots and ProcessorInfo
// are constant-initialised, and everything else waits for zevLibrary_Init.
#include "cpu/identification.h"
#include "cpu/processor_reader.h"
#include "library/processor_info.h"
#include "library/slots.h"

namespace zevra {

constinit ProcessorInfo processorInfo = unidentifiedProcessor();

namespace {
constexpr zevLibraryVersion version{0, 9, 6, 1, "Technology Preview 6"};
}

} // namespace zevra

extern "C" zevStatus zevLibrary_Init()
{
    // Neither step can fail. The slots are written with plain stores; the caller finishes this
    // call before other threads use the library.
    zevra::identifyProcessor(zevra::runningProcessor(), zevra::processorInfo);
    zevra::selectImplementations(zevra::processorInfo, zevra::slots);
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
