// SPDX-License-Identifier: BSD-3-Clause
#include "cpu/vendor.h"

#include "cpu/register_bits.h"

namespace zevra {

// Matches leaf 0's registers against the vendor table and splits leaf 1's EAX into fields, keeping
// no state.
zevCpuVendor decodeVendor(uint32_t ebx, uint32_t edx, uint32_t ecx)
{
    for (const VendorString& entry : vendorStrings)
        if (entry.ebx == ebx && entry.edx == edx && entry.ecx == ecx)
            return entry.vendor;
    return zevCpuVendorUnknown;
}

CpuSignature decodeSignature(uint32_t eax)
{
    CpuSignature signature{};
    signature.stepping = uint8_t(bits(eax, 3, 0));
    signature.baseModel = uint8_t(bits(eax, 7, 4));
    signature.baseFamily = uint8_t(bits(eax, 11, 8));
    signature.processorType = uint8_t(bits(eax, 13, 12));
    signature.extendedModel = uint8_t(bits(eax, 19, 16));
    signature.extendedFamily = uint8_t(bits(eax, 27, 20));
    // Wider than a byte because the sum can reach 15 + 255 = 270. EAX 0x00a10f11 gives family 15 +
    // 10 = 25 and model 1 * 16 + 1 = 17.
    signature.family = uint16_t(signature.baseFamily + signature.extendedFamily);
    signature.model = uint16_t(signature.extendedModel * 16 + signature.baseModel);
    return signature;
}

} // namespace zevra
