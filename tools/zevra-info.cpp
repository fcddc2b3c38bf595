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
