// SPDX-License-Identifier: BSD-3-Clause
/* What zevra knows about this processor: vendor, microarchitecture, names, every feature by its
 * text, logical processors and caches. */
#include <stdio.h>

#include "zevra.h"

/* Prints the text of one value of an enumeration, or nothing if it has none. */
static void print_text(zevEnumeration enumeration, zev32u value)
{
    char text[256];
    // GetString reads this as the capacity and overwrites it with the text's length, so it is set
    // afresh on each call.
    zevSize length = sizeof text;
    // The text has no terminating zero, so the precision bounds the print; printf takes that
    // precision as an int, hence the cast.
    if (zevLibrary_GetString(enumeration, value, text, &length) == zevStatusOk)
        printf("%.*s", (int)length, text);
}

// Walks the mask from bit 0 up and uses each set bit's number as the value to look up; a set bit
// without a text still gets its number printed.
static void print_features(const char* title, zevEnumeration enumeration, zev64u mask)
{
    zev32u bit;
    printf("%s:\n", title);
    for (bit = 0; bit < 64; ++bit)
        if (mask & ZEV_FEATURE_MASK(bit)) {
            printf("  %2u  ", (unsigned)bit);
            print_text(enumeration, bit);
            printf("\n");
        }
}

int main(void)
{
    zevCpuVendor vendor;
    zevCpuMicroarchitecture microarchitecture;
    zev64u isa, simd, system;
    zev32u cores, level1Instruction, level1Data, level2, level3;

    // Must come before the queries, which until then report an unknown vendor and zero masks,
    // cores and cache sizes.
    zevLibrary_Init();
    zevLibrary_GetCpuVendor(&vendor);
    zevLibrary_GetCpuMicroarchitecture(&microarchitecture);
    zevLibrary_GetCpuIsaFeatures(&isa);
    zevLibrary_GetCpuSimdFeatures(&simd);
    zevLibrary_GetCpuSystemFeatures(&system);
    zevLibrary_GetLogicalCoresCount(&cores);
    zevLibrary_GetCpuInstructionCacheSize(1, &level1Instruction);
    zevLibrary_GetCpuDataCacheSize(1, &level1Data);
    // Levels 2 and 3 are unified, so the data query alone covers them.
    zevLibrary_GetCpuDataCacheSize(2, &level2);
    zevLibrary_GetCpuDataCacheSize(3, &level3);

    printf("Full name: ");
    // The value is ignored for the two names, so 0 is only a filler.
    print_text(zevEnumerationCpuFullName, 0);
    printf("\nModel name: ");
    print_text(zevEnumerationCpuModelName, 0);
    printf("\nVendor: ");
    print_text(zevEnumerationCpuVendor, vendor);
    printf("\nMicroarchitecture: ");
    print_text(zevEnumerationCpuMicroarchitecture, microarchitecture);
    printf("\nLogical processors: %u\n", (unsigned)cores);
    printf("Caches: L1I %u, L1D %u, L2 %u, L3 %u bytes\n", (unsigned)level1Instruction, (unsigned)level1Data,
           (unsigned)level2, (unsigned)level3);
    // Each mask needs its own enumeration: bit 14 is LAHFSAHF64 in the ISA mask but AVX in the
    // SIMD mask.
    print_features("ISA features", zevEnumerationX86IsaFeature, isa);
    print_features("SIMD features", zevEnumerationX86SimdFeature, simd);
    print_features("System features", zevEnumerationX86SystemFeature, system);
    return 0;
}
