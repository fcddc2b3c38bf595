// SPDX-License-Identifier: BSD-3-Clause
// Microarchitecture decoding: which processor generation a vendor and signature belong to.
#pragma once

#include "cpu/processor_info.h"
#include "zevra.h"

namespace zevra {

// The generation of the processor, or 0 when no rule knows it (every vendor but Intel and AMD,
// and their families and models that no rule lists).
zevCpuMicroarchitecture decodeMicroarchitecture(zevCpuVendor vendor, const CpuSignature& signature);

} // namespace zevra
