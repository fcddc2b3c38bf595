// SPDX-License-Identifier: BSD-3-Clause
// Why a tuned row's kernel cannot run here: what this machine lacks of what the row needs, in the
// library's own texts of the feature bits, for the message of a test that skips the row.
#pragma once

#include <cstdint>
#include <string>

#include "library/dispatch.h"
#include "measure/this_machine.h"
#include "zevra.h"

namespace zevra::test {

inline void appendFeatureTexts(std::string& list, zevEnumeration enumeration, uint64_t bits)
{
    for (zev32u bit = 0; bit < 64; ++bit)
        if (bits & ZEV_FEATURE_MASK(bit)) {
            char text[256];
            zevSize length = sizeof text;
            list += list.empty() ? "" : ", ";
            list += zevLibrary_GetString(enumeration, bit, text, &length) == zevStatusOk ? std::string(text, length)
                                                                                      : "bit " + std::to_string(bit);
        }
}

// Empty where the row runs here. The tests read no instruction-set bits of this machine, so a row
// that needs any is never run.
template <class Function>
std::string lacking(const DispatchEntry<Function>& row)
{
    const RowKind& kind = *row.kind;
    std::string list;
    appendFeatureTexts(list, zevEnumerationX86IsaFeature, kind.isaFeatures);
    appendFeatureTexts(list, zevEnumerationX86SimdFeature, kind.simdFeatures & ~measure::thisMachineSimdFeatures());
    appendFeatureTexts(list, zevEnumerationX86SystemFeature, kind.systemFeatures & ~measure::thisMachineSystemFeatures());
    if (kind.extensionFeatures & ~measure::thisMachineExtensionFeatures())
        list += std::string(list.empty() ? "" : ", ") + "AVX-512 F, CD, DQ, BW and VL with their registers saved";
    return list.empty() ? list : "this machine lacks what the row needs: " + list;
}

} // namespace zevra::test
