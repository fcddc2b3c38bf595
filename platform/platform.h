// SPDX-License-Identifier: BSD-3-Clause
// What the library asks of the operating system, and nothing else: the number of logical
// processors and a monotonic counter with its frequency. Each system answers in a file of its own
// (linux.cpp, windows.cpp); the build compiles the one of the system it builds for
// (platform/CMakeLists.txt), so that no other file of the library names a system call.
#pragma once

#include "zevra.h"

namespace zevra::platform {

// The logical processors the system gives this process; 0 when it does not say.
zev32u logicalProcessorCount();

// The current count of the system's high-resolution monotonic counter; false if it cannot be read.
bool readCounterTicks(zev64u* ticks);

// That counter's fixed frequency in counts per second; false if the system does not say.
bool readCounterFrequency(zev64u* frequency);

} // namespace zevra::platform
