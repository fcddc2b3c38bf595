// SPDX-License-Identifier: BSD-3-Clause
// The processor's names: the brand string of CPUID leaves 0x80000002-0x80000004, cleaned up into
// a model name ("Core i7-2600K"), and the full name that puts the vendor in front of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpu/processor_reader.h"
#include "cpu/processor_info.h"

namespace zevra {

inline constexpr std::size_t brandStringLength = 48;

// Rewrites the 48 characters of a raw brand string in place so that they start with the model
// name, and returns its length (0 when nothing is left of it). Depends on nothing but the 48
// characters; a zero character counts as a space, so no terminator is needed. The characters
// after the model name are left zero.
std::size_t normaliseBrandString(char (&brand)[brandStringLength]);

// Reads the brand string into info.brandBuffer (when maxExtendedLeaf reaches it), normalises it
// and sets modelName, fullNameBuffer and fullName. Without a usable brand string the model name
// is "x86-64 compatible"; with vendor Unknown the full name is the model name itself.
void buildProcessorNames(const ProcessorReader& reader, uint32_t maxExtendedLeaf, zevCpuVendor vendor,
                         ProcessorInfo& info);

} // namespace zevra
