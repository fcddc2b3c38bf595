// SPDX-License-Identifier: BSD-3-Clause
// Vendor recognition and signature decoding: what CPUID leaves 0 and 1 say about who made the
// processor and which one it is.
#pragma once

#include <cstdint>

#include "base/text.h"
#include "cpu/processor_info.h"
#include "zevra.h"

namespace zevra {

// A vendor string as leaf 0 returns it: four characters per register, in little-endian order.
struct VendorString {
    uint32_t ebx, edx, ecx;
    zevCpuVendor vendor;

    consteval VendorString(const char (&text)[13], zevCpuVendor vendor)
        : ebx(word(text, 0)), edx(word(text, 4)), ecx(word(text, 8)), vendor(vendor)
    {
    }

    static consteval uint32_t word(const char (&text)[13], int first)
    {
        return uint32_t(uint8_t(text[first])) | uint32_t(uint8_t(text[first + 1])) << 8 |
               uint32_t(uint8_t(text[first + 2])) << 16 | uint32_t(uint8_t(text[first + 3])) << 24;
    }
};

// The strings that name a vendor, compared exactly.
inline constexpr VendorString vendorStrings[] = {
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

// The vendor named by the twelve characters of leaf 0, in EBX, EDX, ECX; Unknown when no vendor
// string matches exactly.
zevCpuVendor decodeVendor(uint32_t ebx, uint32_t edx, uint32_t ecx);

// Leaf 1 EAX split into its fields. The display family and model add the extended fields
// whatever the base family: processors that follow the vendors' rules leave them zero where
// they do not apply.
CpuSignature decodeSignature(uint32_t eax);

// The maximum extended leaf from EAX of leaf 0x80000000. Below 0x80000000 the processor has no
// extended leaves at all and answers with something else, so the range is taken as 0 and every
// later test of an extended leaf against it fails.
constexpr uint32_t decodeExtendedRange(uint32_t eax)
{
    return eax >= 0x80000000u ? eax : 0;
}

// The vendors' texts: what zevLibrary_GetString answers for zevEnumerationCpuVendor, and what the
// full name of a processor starts with.
inline constexpr TextRow vendorTexts[] = {
    {zevCpuVendorUnknown,                        text("Unknown")},
    {zevCpuVendorIntel,                          text("Intel")},
    {zevCpuVendorAMD,                            text("AMD")},
    {zevCpuVendorVIA,                            text("VIA")},
    {zevCpuVendorTransmeta,                      text("Transmeta")},
    {zevCpuVendorCyrix,                          text("Cyrix")},
    {zevCpuVendorRise,                           text("Rise")},
    {zevCpuVendorNationalSemiconductor,          text("National Semiconductor")},
    {zevCpuVendorSiS,                            text("SiS")},
    {zevCpuVendorNexGen,                         text("NexGen")},
    {zevCpuVendorUMC,                            text("UMC")},
    {zevCpuVendorRDCSemiconductor,               text("RDC Semiconductor")},
    {zevCpuVendorDMPElectronics,                 text("DM&P Electronics")},
    {zevCpuVendorARM,                            text("ARM")},
    {zevCpuVendorMarvell,                        text("Marvell")},
    {zevCpuVendorQualcomm,                       text("Qualcomm")},
    {zevCpuVendorDEC,                            text("DEC")},
    {zevCpuVendorTexasInstruments,               text("Texas Instruments")},
    {zevCpuVendorApple,                          text("Apple")},
    {zevCpuVendorIngenic,                        text("Ingenic")},
    {zevCpuVendorInstituteofComputingTechnology, text("Institute of Computing Technology")},
    {zevCpuVendorMIPS,                           text("MIPS")},
    {zevCpuVendorIBM,                            text("IBM")},
    {zevCpuVendorMotorola,                       text("Motorola")},
    {zevCpuVendorPASemi,                         text("P.A.Semi")},
    {zevCpuVendorSun,                            text("Sun")},
    {zevCpuVendorOracle,                         text("Oracle")},
    {zevCpuVendorFujitsu,                        text("Fujitsu")},
    {zevCpuVendorMCST,                           text("MCST")},
};

// The display name of a vendor; empty for a value that is not a vendor.
constexpr TextSpan vendorText(zevCpuVendor vendor)
{
    return TextTable(vendorTexts).find(vendor);
}

// The longest vendor text, which the full-name buffer must hold in front of a model name.
consteval zevSize longestVendorTextLength()
{
    zevSize longest = 0;
    for (const TextRow& row : vendorTexts)
        longest = row.text.length > longest ? row.text.length : longest;
    return longest;
}

} // namespace zevra
