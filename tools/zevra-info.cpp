// zevra-info: what zevra makes of a processor, and which implementation each export runs on it.
// Without arguments it describes the running processor; with --cpuid, a recorded one; as text,
// or with --json as one JSON object with the same fields.
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/processor_info.h"
#include "cpu/recorded_processor.h"
#include "library/chosen_rows.h"
#include "library/lifecycle.h"
#include "library/slots.h"
#include "zevra.h"

namespace {

const char usage[] =
    "Usage: zevra-info [--json] [--cpuid FILE [--xcr0 HEX] [--cpus N]]\n"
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
    "  --json         the same description as one JSON object, for scripts and bug reports\n"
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

std::string textOf(const zevra::TextSpan& span)
{
    return std::string(span.text ? span.text : "", span.length);
}

// What one run describes: the processor as identified, what selection made of it, and where the
// description came from. Both the text and the JSON output are written from this alone.
struct Report {
    const zevLibraryVersion* version;
    const zevra::ProcessorInfo& info;
    zevra::ChosenRows implementations;
    // A recorded processor: the dump, and what its operating system was said to report.
    std::optional<std::string> dump;
    uint64_t xcr0;
    uint32_t logicalProcessorsReported;
};

// The fields that both outputs list, with the title of the text output and the key of the JSON.
struct MaskField {
    const char* title;
    const char* key;
    zevEnumeration enumeration;
    uint64_t zevra::ProcessorInfo::*mask;
};
constexpr MaskField maskFields[] = {
    {"ISA features", "isa_features", zevEnumerationX86IsaFeature, &zevra::ProcessorInfo::isaFeatures},
    {"SIMD features", "simd_features", zevEnumerationX86SimdFeature, &zevra::ProcessorInfo::simdFeatures},
    {"System features", "system_features", zevEnumerationX86SystemFeature, &zevra::ProcessorInfo::systemFeatures},
};

struct CacheField {
    const char* title;
    const char* key;
    zevra::CacheInfo zevra::CacheHierarchy::*cache;
};
constexpr CacheField cacheFields[] = {
    {"level 1 instruction", "level1_instruction", &zevra::CacheHierarchy::level1Instruction},
    {"level 1 data", "level1_data", &zevra::CacheHierarchy::level1Data},
    {"level 2", "level2", &zevra::CacheHierarchy::level2},
    {"level 3", "level3", &zevra::CacheHierarchy::level3},
};

std::string associativityText(const zevra::CacheInfo& cache)
{
    if (cache.associativity == 255)
        return "fully associative";
    if (cache.associativity == 0)
        return "associativity unknown";
    return std::to_string(cache.associativity) + "-way";
}

// The generations whose kernels the processor runs, best first; "any processor" closes the list.
template <class Visit>
void forEachInChain(const zevra::ProcessorInfo& info, Visit visit)
{
    for (const zevCpuMicroarchitecture* code = info.preferenceChain; code && *code != 0; ++code)
        visit(*code);
}

const char* kindName(const zevra::ChosenRow& row)
{
    return row.kind ? row.kind->name : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Text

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
    std::printf("    %-20s %" PRIu32 " bytes (%" PRIu32 " KB), %u-byte lines, %s, unified flag %u\n", name, cache.size,
                cache.size / 1024, unsigned(cache.lineSize), associativityText(cache).c_str(), unsigned(cache.unified));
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
    std::printf("  %-20s %s\n", "Model name", textOf(info.modelName).c_str());
    std::printf("  %-20s %s\n", "Full name", textOf(info.fullName).c_str());
    std::printf("  %-20s family %u (0x%X), model %u (0x%X), stepping %u; base family %u, extended family %u, "
                "base model %u, extended model %u, type %u\n",
                "Signature", unsigned(s.family), unsigned(s.family), unsigned(s.model), unsigned(s.model),
                unsigned(s.stepping), unsigned(s.baseFamily), unsigned(s.extendedFamily), unsigned(s.baseModel),
                unsigned(s.extendedModel), unsigned(s.processorType));
    for (const MaskField& field : maskFields)
        printMask(field.title, field.enumeration, info.*field.mask);
    std::printf("  %-20s %" PRIu32 "\n", "Logical processors", info.logicalCoresCount);

    std::printf("  Caches:\n");
    for (const CacheField& field : cacheFields)
        printCache(field.title, info.caches.*field.cache);
    if (info.caches.traceCacheSize != 0)
        std::printf("    %-20s %" PRIu32 " micro-operations, %" PRIu32 "-way\n", "trace cache",
                    info.caches.traceCacheSize, info.caches.traceCacheAssociativity);
    if (info.caches.prefetchSize != 0)
        std::printf("    %-20s %u bytes\n", "prefetch", unsigned(info.caches.prefetchSize));
    std::printf("    %-20s %u bytes\n", "CLFLUSH line", unsigned(info.caches.clflushLineSize));

    std::printf("  %-20s", "Preference chain");
    forEachInChain(info, [](zevCpuMicroarchitecture code) {
        std::printf(" %s,", textOf(zevEnumerationCpuMicroarchitecture, code).c_str());
    });
    std::printf(" any processor");
    std::printf("\n");
}

void printText(const Report& report)
{
    const zevLibraryVersion* version = report.version;
    std::printf("zevra %u.%u.%u.%u (%s), ", version->major, version->minor, version->patchLevel, version->build,
                version->releaseName);
    if (report.dump)
        std::printf("the recorded processor %s (XCR0 0x%" PRIx64 ", %" PRIu32 " logical processors reported)\n\n",
                    report.dump->c_str(), report.xcr0, report.logicalProcessorsReported);
    else
        std::printf("the running processor\n\n");
    printProcessor(report.info);

    std::printf("\nImplementations:\n");
    for (const zevra::ChosenRow& row : report.implementations)
        std::printf("  %-44s %s\n", row.exportName, kindName(row) ? kindName(row) : "?");
}

// ---------------------------------------------------------------------------------------------
// JSON: one object, two spaces of indentation per level; small records of plain values on one
// line.

class JsonWriter {
public:
    ~JsonWriter() { std::printf("\n"); }

    void open(const char* key, char bracket, bool oneLine = false)
    {
        separate(key);
        std::putchar(bracket);
        levels_.push_back({oneLine || oneLine_(), true});
    }
    void close(char bracket)
    {
        const Level level = levels_.back();
        levels_.pop_back();
        if (!level.empty && !level.oneLine)
            newline();
        std::putchar(bracket);
    }
    void string(const char* key, std::string_view value)
    {
        separate(key);
        quote(value);
    }
    void number(const char* key, uint64_t value)
    {
        separate(key);
        std::printf("%" PRIu64, value);
    }
    void hex(const char* key, uint64_t value, int digits)
    {
        separate(key);
        std::printf("\"0x%0*" PRIx64 "\"", digits, value);
    }
    void boolean(const char* key, bool value)
    {
        separate(key);
        std::fputs(value ? "true" : "false", stdout);
    }
    void null(const char* key)
    {
        separate(key);
        std::fputs("null", stdout);
    }

private:
    struct Level {
        bool oneLine;
        bool empty;
    };

    bool oneLine_() const { return !levels_.empty() && levels_.back().oneLine; }
    void newline() { std::printf("\n%*s", int(2 * levels_.size()), ""); }

    void separate(const char* key)
    {
        if (!levels_.empty()) {
            Level& level = levels_.back();
            if (!level.empty)
                std::putchar(',');
            if (level.oneLine) {
                if (!level.empty)
                    std::putchar(' ');
            } else {
                newline();
            }
            level.empty = false;
        }
        if (key) {
            quote(key);
            std::fputs(": ", stdout);
        }
    }

    // Texts are ASCII; a recorded brand string may hold any byte, which is written as the code
    // point of the same number so that the output stays valid JSON.
    static void quote(std::string_view text)
    {
        std::putchar('"');
        for (const char c : text) {
            const unsigned char byte = static_cast<unsigned char>(c);
            if (byte == '"' || byte == '\\')
                std::printf("\\%c", c);
            else if (byte < 0x20 || byte >= 0x7F)
                std::printf("\\u%04x", unsigned(byte));
            else
                std::putchar(c);
        }
        std::putchar('"');
    }

    std::vector<Level> levels_;
};

void writeEnumeration(JsonWriter& json, const char* key, zevEnumeration enumeration, zev32u value)
{
    json.open(key, '{', true);
    json.number("value", value);
    json.string("text", textOf(enumeration, value));
    json.close('}');
}

void writeJson(const Report& report)
{
    const zevLibraryVersion* version = report.version;
    const zevra::ProcessorInfo& info = report.info;
    JsonWriter json;
    json.open(nullptr, '{');
    char versionText[64];
    std::snprintf(versionText, sizeof versionText, "%u.%u.%u.%u", version->major, version->minor, version->patchLevel,
                  version->build);
    json.string("version", versionText);
    json.string("release_name", version->releaseName);
    if (report.dump) {
        json.string("processor", "recorded");
        json.string("cpuid_dump", *report.dump);
        json.hex("xcr0", report.xcr0, 1);
        json.number("logical_processors_reported", report.logicalProcessorsReported);
    } else {
        json.string("processor", "running");
    }

    writeEnumeration(json, "architecture", zevEnumerationCpuArchitecture, zevCpuArchitectureX86);
    writeEnumeration(json, "vendor", zevEnumerationCpuVendor, info.vendor);
    json.open("microarchitecture", '{', true);
    json.number("value", info.microarchitecture);
    json.hex("code", info.microarchitecture, 8);
    json.string("text", textOf(zevEnumerationCpuMicroarchitecture, info.microarchitecture));
    json.close('}');
    json.string("model_name", textOf(info.modelName));
    json.string("full_name", textOf(info.fullName));

    const zevra::CpuSignature& s = info.signature;
    json.open("signature", '{');
    json.number("family", s.family);
    json.number("model", s.model);
    json.number("stepping", s.stepping);
    json.number("base_family", s.baseFamily);
    json.number("extended_family", s.extendedFamily);
    json.number("base_model", s.baseModel);
    json.number("extended_model", s.extendedModel);
    json.number("type", s.processorType);
    json.close('}');

    for (const MaskField& field : maskFields) {
        const uint64_t mask = info.*field.mask;
        json.open(field.key, '{');
        json.hex("mask", mask, 16);
        json.open("bits", '[');
        for (zev32u bit = 0; bit < 64; ++bit)
            if (mask & ZEV_FEATURE_MASK(bit)) {
                json.open(nullptr, '{', true);
                json.number("bit", bit);
                json.string("text", textOf(field.enumeration, bit));
                json.close('}');
            }
        json.close(']');
        json.close('}');
    }
    json.number("logical_processors", info.logicalCoresCount);

    json.open("caches", '{');
    for (const CacheField& field : cacheFields) {
        const zevra::CacheInfo& cache = info.caches.*field.cache;
        if (cache.size == 0) {
            json.null(field.key);
            continue;
        }
        json.open(field.key, '{', true);
        json.number("size", cache.size);
        json.number("line_size", cache.lineSize);
        json.number("associativity", cache.associativity);
        json.string("associativity_text", associativityText(cache));
        json.boolean("unified", cache.unified != 0);
        json.close('}');
    }
    json.number("trace_cache_size", info.caches.traceCacheSize);
    json.number("trace_cache_associativity", info.caches.traceCacheAssociativity);
    json.number("prefetch_size", info.caches.prefetchSize);
    json.number("clflush_line_size", info.caches.clflushLineSize);
    json.close('}');

    json.open("preference_chain", '[');
    forEachInChain(info, [&json](zevCpuMicroarchitecture code) {
        writeEnumeration(json, nullptr, zevEnumerationCpuMicroarchitecture, code);
    });
    json.close(']');

    json.open("implementations", '{');
    for (const zevra::ChosenRow& row : report.implementations) {
        if (kindName(row))
            json.string(row.exportName, kindName(row));
        else
            json.null(row.exportName);
    }
    json.close('}');
    json.close('}');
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
    bool json = false;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(usage, stdout);
            return 0;
        }
        if (option == "--json") {
            json = true;
            continue;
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
    const auto print = [json](const Report& report) { json ? writeJson(report) : printText(report); };

    const zevLibraryVersion* version = zevLibrary_GetVersion();
    if (!dump) {
        zevLibrary_Init();
        print({version, zevra::processorInfo, zevra::chosenRows(zevra::slots), std::nullopt, 0, 0});
        return 0;
    }

    try {
        const zevra::RecordedProcessor recorded = zevra::RecordedProcessor::fromFile(*dump, settings);
        zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
        zevra::describeProcessor(recorded.reader(), info);
        zevra::Slots slots{};
        zevra::selectImplementations(info, slots);
        print({version, info, zevra::chosenRows(slots), dump, recorded.xcr0(), recorded.logicalProcessorCount()});
    } catch (const zevra::RecordError& error) {
        std::fprintf(stderr, "zevra-info: %s\n", error.what());
        return 1;
    }
    return 0;
}
