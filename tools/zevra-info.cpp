// zevra-info: what zevra makes of a processor, and which implementation each export runs on it.
// Without arguments it describes the running processor; with --cpuid, a recorded one.
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "cpu/processor_info.h"
#include "cpu/recorded_processor.h"
#include "library/chosen_rows.h"
#include "library/lifecycle.h"
#include "library/slots.h"
#include "zevra.h"

namespace {

const char usage[] =
    "Usage: zevra-info [--cpuid FILE [--xcr0 HEX] [--cpus N]]\n"
    "\n"
    "Describes a processor as zevra identifies it (vendor, microarchitecture, signature, feature\n"
    "masks, caches, logical processors) and names the implementation that each computational\n"
    "export would run on it.\n"
    "\n"
    "  (no options)   the processor this runs on\n"
    "  --cpuid FILE   a recorded processor: the output of `cpuid -r -1` (Debian's cpuid tool)\n"
    "  --xcr0 HEX     with --cpuid: the XCR0 value the operating system set (which register\n"
    "                 states it saves). Default: every state the processor supports if the\n"
    "                 dump shows OSXSAVE (leaf 0xD EAX), otherwise 0\n"
    "  --cpus N       with --cpuid: the number of logical processors the system reports.\n"
    "                 Default: 0, the system does not say (counted as 1, not single-threaded)\n"
    "  --help         this text\n"
    "\n"
    "Numbers in parentheses are the values of zevra.h; feature bits are listed by their bit\n"
    "numbers (the zevX86*Feature* constants) and texts.\n";

// The text of one enumeration value, as zevLibrary_GetString gives it.
std::string textOf(zevEnumeration enumeration, zev32u value)
{
    char text[256];
    zevSize length = sizeof text;
    if (zevLibrary_GetString(enumeration, value, text, &length) != zevStatusOk)
        return "(no text)";
    return std::string(text, length);
}

void printMask(const char* name, zevEnumeration enumeration, uint64_t mask)
{
    std::printf("  %-20s 0x%016" PRIx64 "\n", name, mask);
    for (zev32u bit = 0; bit < 64; ++bit)
        if (mask & ZEV_FEATURE_MASK(bit))
            std::printf("    %2u  %s\n", unsigned(bit), textOf(enumeration, bit).c_str());
}

void printCache(const char* name, const zevra::CacheInfo& cache)
{
    if (cache.size == 0) {
        std::printf("    %-20s none found\n", name);
        return;
    }
    std::printf("    %-20s %" PRIu32 " bytes (%" PRIu32 " KB), %u-byte lines, ", name, cache.size, cache.size / 1024,
                unsigned(cache.lineSize));
    if (cache.associativity == 255)
        std::printf("fully associative");
    else if (cache.associativity == 0)
        std::printf("associativity unknown");
    else
        std::printf("%u-way", unsigned(cache.associativity));
    std::printf(", unified flag %u\n", unsigned(cache.unified));
}

void printProcessor(const zevra::ProcessorInfo& info)
{
    const zevra::CpuSignature& s = info.signature;
    std::printf("Processor:\n");
    std::printf("  %-20s %s (%u)\n", "Architecture", textOf(zevEnumerationCpuArchitecture, zevCpuArchitectureX86).c_str(),
                unsigned(zevCpuArchitectureX86));
    std::printf("  %-20s %s (%u)\n", "Vendor", textOf(zevEnumerationCpuVendor, info.vendor).c_str(), unsigned(info.vendor));
    std::printf("  %-20s %s (0x%08x)\n", "Microarchitecture",
                textOf(zevEnumerationCpuMicroarchitecture, info.microarchitecture).c_str(), unsigned(info.microarchitecture));
    std::printf("  %-20s %.*s\n", "Model name", int(info.modelName.length), info.modelName.text);
    std::printf("  %-20s %.*s\n", "Full name", int(info.fullName.length), info.fullName.text);
    std::printf("  %-20s family %u (0x%X), model %u (0x%X), stepping %u; base family %u, extended family %u, "
                "base model %u, extended model %u, type %u\n",
                "Signature", unsigned(s.family), unsigned(s.family), unsigned(s.model), unsigned(s.model),
                unsigned(s.stepping), unsigned(s.baseFamily), unsigned(s.extendedFamily), unsigned(s.baseModel),
                unsigned(s.extendedModel), unsigned(s.processorType));
    printMask("ISA features", zevEnumerationX86IsaFeature, info.isaFeatures);
    printMask("SIMD features", zevEnumerationX86SimdFeature, info.simdFeatures);
    printMask("System features", zevEnumerationX86SystemFeature, info.systemFeatures);
    std::printf("  %-20s %" PRIu32 "\n", "Logical processors", info.logicalCoresCount);

    std::printf("  Caches:\n");
    printCache("level 1 instruction", info.caches.level1Instruction);
    printCache("level 1 data", info.caches.level1Data);
    printCache("level 2", info.caches.level2);
    printCache("level 3", info.caches.level3);
    if (info.caches.traceCacheSize != 0)
        std::printf("    %-20s %" PRIu32 " micro-operations, %" PRIu32 "-way\n", "trace cache",
                    info.caches.traceCacheSize, info.caches.traceCacheAssociativity);
    if (info.caches.prefetchSize != 0)
        std::printf("    %-20s %u bytes\n", "prefetch", unsigned(info.caches.prefetchSize));
    std::printf("    %-20s %u bytes\n", "CLFLUSH line", unsigned(info.caches.clflushLineSize));

    std::printf("  %-20s", "Preference chain");
    for (const zevCpuMicroarchitecture* code = info.preferenceChain; code && *code != 0; ++code)
        std::printf(" %s,", textOf(zevEnumerationCpuMicroarchitecture, *code).c_str());
    std::printf(" any processor");
    std::printf("\n");
}

void printImplementations(const zevra::Slots& slots)
{
    std::printf("\nImplementations:\n");
    for (const zevra::ChosenRow& row : zevra::chosenRows(slots))
        std::printf("  %-44s %s\n", row.exportName, row.kind ? row.kind->name : "?");
}

int usageError(const char* message, const char* argument)
{
    std::fprintf(stderr, "zevra-info: %s%s%s\n\n%s", message, argument ? ": " : "", argument ? argument : "", usage);
    return 2;
}

bool parseNumber(const char* text, int base, uint64_t limit, uint64_t& value)
{
    if (base == 16 && (std::strncmp(text, "0x", 2) == 0 || std::strncmp(text, "0X", 2) == 0))
        text += 2;
    if (*text == '\0' || *text == '-' || *text == '+' || std::isspace(static_cast<unsigned char>(*text)))
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, base);
    if (errno != 0 || *end != '\0' || parsed > limit)
        return false;
    value = parsed;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::optional<std::string> dump;
    zevra::RecordedSettings settings;
    bool countGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (option != "--cpuid" && option != "--xcr0" && option != "--cpus")
            return usageError("unknown option", argv[i]);
        if (i + 1 == argc)
            return usageError("missing value after", argv[i]);
        const char* value = argv[++i];
        uint64_t number = 0;
        if (option == "--cpuid") {
            dump = value;
        } else if (option == "--xcr0") {
            if (!parseNumber(value, 16, UINT64_MAX, number))
                return usageError("--xcr0 takes a hexadecimal number", value);
            settings.xcr0 = number;
        } else {
            if (!parseNumber(value, 10, UINT32_MAX, number))
                return usageError("--cpus takes a decimal number", value);
            settings.logicalProcessors = uint32_t(number);
            countGiven = true;
        }
    }
    if (!dump && (settings.xcr0 || countGiven))
        return usageError("--xcr0 and --cpus describe a recorded processor and need --cpuid", nullptr);

    const zevLibraryVersion* version = zevLibrary_GetVersion();
    if (!dump) {
        zevLibrary_Init();
        std::printf("zevra %u.%u.%u.%u (%s), the running processor\n\n", version->major, version->minor,
                    version->patchLevel, version->build, version->releaseName);
        printProcessor(zevra::processorInfo);
        printImplementations(zevra::slots);
        return 0;
    }

    try {
        const zevra::RecordedProcessor recorded = zevra::RecordedProcessor::fromFile(*dump, settings);
        zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
        zevra::describeProcessor(recorded.reader(), info);
        zevra::Slots slots{};
        zevra::selectImplementations(info, slots);
        std::printf("zevra %u.%u.%u.%u (%s), the recorded processor %s (XCR0 0x%" PRIx64 ", %" PRIu32
                    " logical processors reported)\n\n",
                    version->major, version->minor, version->patchLevel, version->build, version->releaseName,
                    dump->c_str(), recorded.xcr0(), recorded.logicalProcessorCount());
        printProcessor(info);
        printImplementations(slots);
    } catch (const zevra::RecordError& error) {
        std::fprintf(stderr, "zevra-info: %s\n", error.what());
        return 1;
    }
    return 0;
}
