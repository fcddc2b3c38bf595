// SPDX-License-Identifier: BSD-3-Clause
// zevLibrary_GetEnergyCounterAcquire, zevLibrary_GetEnergyCounterRelease: there is no energy
// counter behind them. They check their pointers like a working pair would, so that a caller's
// mistakes show up the same way, and then report the facility unsupported. The state record and
// the measurement are never read or written.
#include "base/memory.h"
#include "zevra.h"

extern "C" zevStatus zevLibrary_GetEnergyCounterAcquire(zev32u, void* state)
{
    if (!state)
        return zevStatusNullPointer;
    return zevStatusUnsupportedSoftware;
}

extern "C" zevStatus zevLibrary_GetEnergyCounterRelease(void* state, zev64u* measurement)
{
    if (!state || !measurement)
        return zevStatusNullPointer;
    if (!zevra::isElementAligned(measurement))
        return zevStatusMisalignedPointer;
    return zevStatusUnsupportedSoftware;
}
