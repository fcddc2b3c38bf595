#include "cpu/identification.h"

#include <cstring>

#include "cpu/processor_name.h"
#include "library/dispatch.h"

namespace zevra {
namespace {

struct VendorString {
    char text[13];
    zevCpuVendor vendor;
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

// Leaf 0 spells the vendor in EBX, EDX, ECX, four characters each.
zevCpuVendor recogniseVendor(const CpuidRegisters& leaf0)
{
    const uint32_t words[3] = {leaf0.ebx, leaf0.edx, leaf0.ecx};
    for (const VendorString& row : vendorStrings)
        if (std::memcmp(words, row.text, sizeof words) == 0)
            return row.vendor;
    return zevCpuVendorUnknown;
}

} // namespace

void identifyProcessor(const ProcessorReader& reader, ProcessorInfo& info)
{
    const uint32_t processors = reader.logicalProcessorCount();
    info.logicalCoresCount = processors != 0 ? processors : 1;

    const CpuidRegisters leaf0 = reader.cpuid(0);
    const uint32_t reportedExtendedLeaf = reader.cpuid(0x80000000).eax;
    // A processor without extended leaves may answer anything here; below 0x80000000 every later
    // comparison against the maximum must fail, which 0 guarantees.
    const uint32_t maxExtendedLeaf = reportedExtendedLeaf >= 0x80000000 ? reportedExtendedLeaf : 0;
    info.vendor = recogniseVendor(leaf0);

    buildProcessorNames(reader, maxExtendedLeaf, info.vendor, info);
    info.preferenceChain = preferenceChainOf(info.microarchitecture);
}

} // namespace zevra
