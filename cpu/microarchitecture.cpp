// SPDX-License-Identifier: BSD-3-Clause
#include "cpu/microarchitecture.h"

#include <cstdint>

#include "cpu/microarchitecture_codes.h"

namespace zevra {
namespace {
using namespace codes;

// A short list of display families or models; a list rather than a range, since the vendors
// number their generations out of order.
struct Numbers {
    uint16_t values[7];
    int count;

    template <class... T>
    constexpr Numbers(T... list) : values{uint16_t(list)...}, count(sizeof...(list))
    {
    }

    constexpr bool contains(uint16_t value) const
    {
        for (int i = 0; i < count; ++i)
            if (values[i] == value)
                return true;
        return false;
    }
};

struct IntelRule {
    uint16_t family;
    Numbers models;
    zevCpuMicroarchitecture code;
};

constexpr IntelRule intelRules[] = {
    {6,    {0x0F, 0x16},                               Conroe},
    {6,    {0x17, 0x1D},                               Penryn},
    {6,    {0x1A, 0x1E, 0x1F, 0x25, 0x2C, 0x2E, 0x2F}, Nehalem},
    {6,    {0x1C, 0x26},                               Bonnell},
    {6,    {0x27, 0x35, 0x36},                         Saltwell},
    {6,    {0x2A, 0x2D},                               SandyBridge},
    {6,    {0x3A},                                     IvyBridge},
    {6,    {0x3C},                                     Haswell},
    {0x0B, {1},                                        KnightsCorner},
    {0x0F, {0, 1, 2},                                  Willamette},
    {0x0F, {3, 4, 6},                                  Prescott},
};

struct AmdRule {
    Numbers families;
    zevCpuMicroarchitecture code; // 0: decided by the family-21 rule
};

constexpr uint16_t family21 = 0x15;

constexpr AmdRule amdRules[] = {
    {{0x0F, 0x11}, K8},
    {{0x10, 0x12}, K10},
    {{0x14},       Bobcat},
    {{family21},   0},
    {{0x16},       Jaguar},
};

// Family 21 spans three generations. The first two rules name models that the extended model
// alone would misplace (model 2 has extended model 0, like Bulldozer); the extended model
// decides the rest.
zevCpuMicroarchitecture decodeFamily21(const CpuSignature& signature)
{
    if (signature.model == 0 || signature.model == 1)
        return Bulldozer;
    if (signature.model == 0x02 || signature.model == 0x10 || signature.model == 0x13)
        return Piledriver;
    switch (signature.extendedModel) {
    case 0: return Bulldozer;
    case 1: case 2: return Piledriver;
    case 3: case 4: return Steamroller;
    default: return 0;
    }
}

} // namespace

zevCpuMicroarchitecture decodeMicroarchitecture(zevCpuVendor vendor, const CpuSignature& signature)
{
    if (vendor == zevCpuVendorIntel) {
        for (const IntelRule& rule : intelRules)
            if (rule.family == signature.family && rule.models.contains(signature.model))
                return rule.code;
    } else if (vendor == zevCpuVendorAMD) {
        for (const AmdRule& rule : amdRules)
            if (rule.families.contains(signature.family))
                return rule.code != 0 ? rule.code : decodeFamily21(signature);
    }
    return 0;
}

} // namespace zevra
