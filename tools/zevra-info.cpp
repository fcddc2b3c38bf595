// zevra-info: what zevra makes of this processor, and which implementation each export runs.
#include <cstdio>

#include "library/dispatch_tables.h"
#include "library/slots.h"
#include "zevra.h"

namespace {

template <class Function>
const char* implementationName(const zevra::DispatchEntry<Function>* table, Function* chosen)
{
    for (const zevra::DispatchEntry<Function>* row = table;; ++row) {
        if (row->implementation == chosen) {
            const zevra::RowKind* kind = zevra::rowKindOf(*row);
            return kind ? kind->name : "?";
        }
        if (zevra::isGenericRow(*row))
            return "?";
    }
}

// "label: text" for one enumeration value, or its number when it has no text.
[[maybe_unused]] void printText(const char* label, zevEnumeration enumeration, zev32u value)
{
    char text[256];
    zevSize length = sizeof text;
    if (zevLibrary_GetString(enumeration, value, text, &length) == zevStatusOk)
        std::printf("%-22s %.*s\n", label, int(length), text);
    else
        std::printf("%-22s 0x%08X\n", label, value);
}

// Every set bit of a feature mask by its text (x86 system bits 0-5 come from the generic texts).
[[maybe_unused]] void printFeatures(const char* title, zevEnumeration enumeration, zev64u mask)
{
    std::printf("%s:\n", title);
    for (zev32u bit = 0; bit < 64; ++bit) {
        if (!(mask & ZEV_FEATURE_MASK(bit)))
            continue;
        char text[256];
        zevSize length = sizeof text;
        if (zevLibrary_GetString(enumeration, bit, text, &length) == zevStatusOk)
            std::printf("  %2u %.*s\n", bit, int(length), text);
        else
            std::printf("  %2u (no text)\n", bit);
    }
}

} // namespace

int main()
{
    zevLibrary_Init();
    const zevLibraryVersion* version = zevLibrary_GetVersion();
    std::printf("zevra %u.%u.%u.%u (%s)\n\n", version->major, version->minor, version->patchLevel, version->build,
                version->releaseName);

    std::printf("Implementations:\n");
#define ZEVRA_PRINT(name) \
    std::printf("  %-44s %s\n", #name, implementationName(zevra::tables::name, zevra::slots.name));
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_PRINT)
#undef ZEVRA_PRINT
    return 0;
}
