/*
 * Turns raw CPUID register values into a vendor constant and a signature record. The known vendor
 * strings are packed into register-sized words at compile time, so a lookup compares three
 * integers per entry and handles no text at run time. Both functions work from their arguments
 * alone and do not execute CPUID, so the caller supplies the registers.
 */
#include "cpu/vendor.h"

#include "cpu/register_bits.h"

namespace zevra {
namespace {

// A vendor string as leaf 0 returns it: four characters per register, in little-endian order.
struct VendorString {
    uint32_t ebx, edx, ecx;
    zevCpuVendor vendor;

    // The bound of 13 is twelve characters plus the terminating zero, so a literal of any other
    // length does not compile. Spaces inside or at the end of a string count towards the twelve.
    consteval VendorString(const char (&text)[13], zevCpuVendor vendor)
        : ebx(word(text, 0)), edx(word(text, 4)), ecx(word(text, 8)), vendor(vendor)
    {
    }

    static consteval uint32_t word(const char (&text)[13], int first)
    {
        // The cast to uint8_t comes first so that a negative char cannot sign-extend into the
        // higher bytes. "Genu" becomes 0x756E6547.
        return uint32_t(uint8_t(text[first])) | uint32_t(uint8_t(text[first + 1])) << 8 |
               uint32_t(uint8_t(text[first + 2])) << 16 | uint32_t(uint8_t(text[first + 3])) << 24;
    }
};

constexpr VendorString vendorStrings[] = {
    {"GenuineIntel", zevCpuVendorIntel},
    {"AuthenticAMD", zevCpuVendorAMD},
    {"AMDisbetter!", zevCpuVendorAMD},
    {"AMD ISBETTER", zevCpuVendorAMD},
    {"CentaurHauls", zevCpuVendorVIA},
    {"VIA VIA VIA ", zevCpuVendorVIA},
    {"GenuineTMx86", zevCpuVendorTransmeta},
    {"TransmetaCPU", zevCpuVendorTransmeta},
    {"CyrixInstead", zevCpuVendorCyrix},
    {"RiseRiseRise", zevCpuVendorRise},
    {"Geode by NSC", zevCpuVendorNationalSemiconductor},
    {"SiS SiS SiS ", zevCpuVendorSiS},
    {"NexGenDriven", zevCpuVendorNexGen},
    {"UMC UMC UMC ", zevCpuVendorUMC},
    {"Genuine  RDC", zevCpuVendorRDCSemiconductor},
    {"Vortex86 SoC", zevCpuVendorDMPElectronics},
};

} // namespace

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
    // The sum can reach 15 + 255 = 270, which does not fit in eight bits.
    signature.family = uint16_t(signature.baseFamily + signature.extendedFamily);
    // The extended model is the high hex digit: EAX 0x000306C3 has extended model 3 and base model
    // 12, giving 3 * 16 + 12 = 60, with family 6 and stepping 3.
    signature.model = uint16_t(signature.extendedModel * 16 + signature.baseModel);
    return signature;
}

} // namespace zevra
