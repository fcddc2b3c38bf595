// SPDX-License-Identifier: BSD-3-Clause
// The system counter: the platform's (platform/platform.h).
#include "timing/system_counter.h"

#include "platform/platform.h"

namespace zevra {
namespace {
constexpr SystemCounter platformCounter{platform::readCounterTicks, platform::readCounterFrequency};
}

const SystemCounter& systemCounter()
{
    return platformCounter;
}

} // namespace zevra
