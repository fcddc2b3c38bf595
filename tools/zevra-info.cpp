// SPDX-License-Identifier: BSD-3-Clause
// zevra-info: what zevra makes of a processor, and which implementation each export runs on it.
// Without arguments it describes the running processor; with --cpuid, a recorded one; as text,
// or with --json as one JSON object with the same fields.
//
// Whatever it is given, it answers at once: a file that is no dump is refused at its first bad
// byte or line (cpu/recorded_processor.h), and every text from outside, in the report and in
// messages, is shown escaped. A report that cannot be written (to a full disk, say) is an
// error, exit status 1, like a dump that cannot be read.
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/features.h"
#include "cpu/identification.h"
#include "cpu/processor_info.h"
#include "cpu/processor_reader.h"
#include "cpu/recorded_processor.h"
#include "library/chosen_rows.h"
#include "library/lifecycle.h"
#include "library/slots.h"
#include "zevra.h"

namespace {

const char usage[] =
    "Usage: zevra-info [--json] [--cpuid FILE [--xcr0 HEX] [--cpus N]]\n"
    "       zevra-info --version | --help\n"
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
    "  --version      the version of zevra this program is part of\n"
    "  --help         this text\n"
    "\n"
    "Numbers in parentheses are the values of zevra.h; feature bits are listed by their bit\n"
    "numbers (the zevX86*Feature* constants), their short names (those of Linux's\n"
    "/proc/cpuinfo and lscpu where Linux has one) and texts. Exit status: 0, 1 when the dump\n"
    "cannot be read or the description cannot be written, 2 for a wrong command line.\n";

// Any text from outside shown in the report: a recorded brand string may hold any byte.
std::string shown(std::string_view text)
{
    return zevra::printable(text, 4096);
}

// The text of one enumeration value, as zevLibrary_GetString gives it.
std::string textOf(zevEnumeration enumeration, zev32u value)
{
    // Both outputs take their texts from here. length is the buffer size on the way in and the
    // text length on the way out; a value that the library cannot name gives a visible placeholder
    // instead of an empty field.
    char text[256];
    zevSize length = sizeof text;
    if (zevLibrary_GetString(enumeration, value, text, &length) != zevStatusOk)
        return "(no text)";
    return std::string(text, length);
}

// Constructing a string from a null pointer is not allowed, hence the empty literal in its place.
// The length is applied to that as well, so a span without text must have length 0.
std::string textOf(const zevra::TextSpan& span)
{
    return std::string(span.text ? span.text : "", span.length);
}

// Which of the four caches the report lists had their kind (unified or not) decoded by
// identification: only the leaf-2 descriptors and leaf 4 set the unified flag; AMD's leaves
// 0x80000005, 0x80000006 and 0x8000001D give sizes and shapes and leave it as it was, so on an AMD
// processor it is still the zero that identification started from, which says nothing.
struct CacheKinds {
    bool level1Instruction, level1Data, level2, level3;
};

// Identification run once more on a record whose unified flags hold a value that no source
// writes: it never clears the caches first, so a flag still holding it afterwards is one that no
// source decoded.
CacheKinds decodedCacheKinds(const zevra::ProcessorReader& reader)
{
    constexpr uint8_t untouched = 0xFF;
    zevra::ProcessorInfo marked = zevra::unidentifiedProcessor();
    zevra::CacheHierarchy& caches = marked.caches;
    for (zevra::CacheInfo* cache : {&caches.level1Instruction, &caches.level1Data, &caches.level2, &caches.level3})
        cache->unified = untouched;
    zevra::identifyProcessor(reader, marked);
    return {caches.level1Instruction.unified != untouched, caches.level1Data.unified != untouched,
            caches.level2.unified != untouched, caches.level3.unified != untouched};
}

// What one run describes: the processor as identified, what selection made of it, and where the
// description came from. Both the text and the JSON output are written from this alone.
struct Report {
    const zevLibraryVersion* version;
    const zevra::ProcessorInfo& info;
    CacheKinds cacheKinds;
    zevra::ChosenRows implementations;
    // A recorded processor: the dump, and what its operating system was said to report.
    std::optional<std::string> dump;
    uint64_t xcr0;
    uint32_t logicalProcessorsReported;
};

// The short name of each feature bit: Linux's name in /proc/cpuinfo, which lscpu shows, where
// Linux has one (so SSE3 is "pni" and LZCNT "abm"), else the lower-case name of the extension.
// The system bits say what the operating system saves, or what it has switched on.
struct Flag {
    // bit is the number of the bit, not a mask; flagOf compares it with the loop counter of
    // printMask and writeJson.
    zev32u bit;
    const char* name;
};
// The order of the entries has no effect on the output, which runs through the bits in ascending
// order and looks each one up. This holds for the two tables below as well.
constexpr Flag isaFlags[] = {
    {zevX86IsaFeatureX87, "fpu"},          {zevX86IsaFeatureCPUID, "cpuid"},
    {zevX86IsaFeatureRDTSC, "tsc"},        {zevX86IsaFeatureCMOV, "cmov"},
    {zevX86IsaFeatureSYSENTER, "sep"},     {zevX86IsaFeatureSYSCALL, "syscall"},
    {zevX86IsaFeatureMSR, "msr"},          {zevX86IsaFeatureCLFLUSH, "clflush"},
    {zevX86IsaFeatureMONITOR, "monitor"},  {zevX86IsaFeatureFXSAVE, "fxsr"},
    {zevX86IsaFeatureXSAVE, "xsave"},      {zevX86IsaFeatureCMPXCHG8B, "cx8"},
    {zevX86IsaFeatureCMPXCHG16B, "cx16"},  {zevX86IsaFeatureX86_64, "lm"},
    {zevX86IsaFeatureLAHFSAHF64, "lahf_lm"}, {zevX86IsaFeatureFSGSBASE, "fsgsbase"},
    {zevX86IsaFeatureMOVBE, "movbe"},      {zevX86IsaFeaturePOPCNT, "popcnt"},
    {zevX86IsaFeatureLZCNT, "abm"},        {zevX86IsaFeatureBMI, "bmi1"},
    {zevX86IsaFeatureBMI2, "bmi2"},        {zevX86IsaFeatureTBM, "tbm"},
    {zevX86IsaFeatureRDRAND, "rdrand"},    {zevX86IsaFeaturePadlockACE, "ace"},
    {zevX86IsaFeaturePadlockACE2, "ace2"}, {zevX86IsaFeaturePadlockRNG, "rng"},
    {zevX86IsaFeaturePadlockPHE, "phe"},   {zevX86IsaFeaturePadlockPMM, "pmm"},
    {zevX86IsaFeatureAES, "aes"},          {zevX86IsaFeaturePCLMULQDQ, "pclmulqdq"},
    {zevX86IsaFeatureRDTSCP, "rdtscp"},    {zevX86IsaFeatureLWP, "lwp"},
    {zevX86IsaFeatureHLE, "hle"},          {zevX86IsaFeatureRTM, "rtm"},
    {zevX86IsaFeatureXTEST, "xtest"},      {zevX86IsaFeatureRDSEED, "rdseed"},
    {zevX86IsaFeatureADX, "adx"},
};
constexpr Flag simdFlags[] = {
    {zevX86SimdFeatureMMX, "mmx"},                {zevX86SimdFeatureMMXPlus, "mmxext"},
    {zevX86SimdFeatureEMMX, "cxmmx"},             {zevX86SimdFeature3dNow, "3dnow"},
    {zevX86SimdFeature3dNowPlus, "3dnowext"},     {zevX86SimdFeature3dNowPrefetch, "3dnowprefetch"},
    {zevX86SimdFeatureGeode3dNow, "3dnow_geode"}, {zevX86SimdFeatureSSE, "sse"},
    {zevX86SimdFeatureSSE2, "sse2"},              {zevX86SimdFeatureSSE3, "pni"},
    {zevX86SimdFeatureSSSE3, "ssse3"},            {zevX86SimdFeatureSSE4_1, "sse4_1"},
    {zevX86SimdFeatureSSE4_2, "sse4_2"},          {zevX86SimdFeatureSSE4A, "sse4a"},
    {zevX86SimdFeatureAVX, "avx"},                {zevX86SimdFeatureAVX2, "avx2"},
    {zevX86SimdFeatureXOP, "xop"},                {zevX86SimdFeatureF16C, "f16c"},
    {zevX86SimdFeatureFMA3, "fma"},               {zevX86SimdFeatureFMA4, "fma4"},
    {zevX86SimdFeatureKNF, "knf"},                {zevX86SimdFeatureKNC, "knc"},
};
// General and x86-specific constants stand in one table because they describe bits of the same
// mask, systemFeatures. Two entries with the same bit would hide the second, as flagOf returns the
// first match.
constexpr Flag systemFlags[] = {
    {zevSystemFeatureCycleCounter, "cycle_counter"}, {zevSystemFeatureCycleCounter64, "cycle_counter64"},
    {zevSystemFeatureAddressSpace64, "address64"},    {zevSystemFeatureGPRegisters64, "registers64"},
    {zevSystemFeatureMisalignedAccess, "misaligned"}, {zevSystemFeatureSingleThread, "single_thread"},
    {zevX86SystemFeatureFPU, "x87_state"},            {zevX86SystemFeatureSSE, "sse_state"},
    {zevX86SystemFeatureAVX, "avx_state"},            {zevX86SystemFeatureMisalignedSSE, "misalignsse"},
    {zevX86SystemFeaturePadlockACE, "ace_en"},        {zevX86SystemFeaturePadlockACE2, "ace2_en"},
    {zevX86SystemFeaturePadlockRNG, "rng_en"},        {zevX86SystemFeaturePadlockPHE, "phe_en"},
    {zevX86SystemFeaturePadlockPMM, "pmm_en"},        {zevX86SystemFeatureMIC, "mic_state"},
};

// The features that only the library's own rows ask for, which zevra.h has no bits for: the bits
// of ProcessorInfo::extensionFeatures, each with a short name and a text of this program's own.
struct ExtensionFlag {
    int bit;
    const char* name;
    const char* text;
};
constexpr ExtensionFlag extensionFlags[] = {
    {zevra::extensionAVX512, "avx512", "AVX-512 F CD DQ BW VL"},
    {zevra::extensionOsAVX512, "avx512_state", "registers saved"},
};

const ExtensionFlag* extensionFlagOf(zev32u bit)
{
    for (const ExtensionFlag& flag : extensionFlags)
        if (flag.bit == int(bit))
            return &flag;
    return nullptr;
}

// "?" and "bit N" for a bit that this program does not know yet (a newer library's).
std::string extensionText(zev32u bit)
{
    const ExtensionFlag* flag = extensionFlagOf(bit);
    return flag ? flag->text : "bit " + std::to_string(bit);
}

const char* extensionName(zev32u bit)
{
    const ExtensionFlag* flag = extensionFlagOf(bit);
    return flag ? flag->name : "?";
}

// The fields that both outputs list, with the title of the text output and the key of the JSON.
struct MaskField {
    // One row drives both printProcessor and writeJson, so the two outputs cannot list different
    // masks. mask is a pointer to member and is applied to a ProcessorInfo as info.*field.mask;
    // flags refers to one of the static tables above and owns nothing.
    const char* title;
    const char* key;
    zevEnumeration enumeration;
    uint64_t zevra::ProcessorInfo::*mask;
    std::span<const Flag> flags;
};
// A mask added here appears in both outputs without further code. The keys are part of the JSON
// that scripts read, so renaming one breaks them, while the titles are only for display.
constexpr MaskField maskFields[] = {
    {"ISA features", "isa_features", zevEnumerationX86IsaFeature, &zevra::ProcessorInfo::isaFeatures, isaFlags},
    {"SIMD features", "simd_features", zevEnumerationX86SimdFeature, &zevra::ProcessorInfo::simdFeatures, simdFlags},
    {"System features", "system_features", zevEnumerationX86SystemFeature, &zevra::ProcessorInfo::systemFeatures,
     systemFlags},
};

// "?" for a bit that this program does not know yet (a newer library's).
const char* flagOf(const MaskField& field, zev32u bit)
{
    // The caller still prints the bit number and the library's text, so a bit without an entry is
    // not dropped from the report.
    for (const Flag& flag : field.flags)
        if (flag.bit == bit)
            return flag.name;
    return "?";
}

struct CacheField {
    const char* title;
    const char* key;
    zevra::CacheInfo zevra::CacheHierarchy::*cache;
    bool CacheKinds::*kindDecoded;
};
constexpr CacheField cacheFields[] = {
    {"level 1 instruction", "level1_instruction", &zevra::CacheHierarchy::level1Instruction, &CacheKinds::level1Instruction},
    {"level 1 data", "level1_data", &zevra::CacheHierarchy::level1Data, &CacheKinds::level1Data},
    {"level 2", "level2", &zevra::CacheHierarchy::level2, &CacheKinds::level2},
    {"level 3", "level3", &zevra::CacheHierarchy::level3, &CacheKinds::level3},
};

// 255 and 0 are markers here and not numbers of ways, so they are handled before the general case;
// 8 gives "8-way". The JSON carries the raw number beside this text.
std::string associativityText(const zevra::CacheInfo& cache)
{
    if (cache.associativity == 255)
        return "fully associative";
    if (cache.associativity == 0)
        return "associativity unknown";
    return std::to_string(cache.associativity) + "-way";
}

// A size as lscpu gives it: in KiB, or in MiB from 1 MiB up, with at most two decimals.
std::string sizeText(uint32_t bytes)
{
    char text[32];
    // From 1 MiB up, the value is printed with two decimals and then shortened: 1572864 bytes give
    // "1.50" and "1.5 MiB", and 1048576 give "1.00" and "1 MiB".
    if (bytes >= (1u << 20)) {
        std::snprintf(text, sizeof text, "%.2f", bytes / double(1u << 20));
        std::string number = text;
        // The text has a decimal point with two digits after it, so this loop stops at the point
        // at the latest and cannot eat zeros of the whole part: "10.00" becomes "10.", and then
        // "10".
        while (number.back() == '0')
            number.pop_back();
        if (number.back() == '.')
            number.pop_back();
        return number + " MiB";
    }
    // Below 1 MiB, only whole KiB are shortened: 32768 gives "32 KiB", while 1000 stays "1000
    // bytes". A size of 0 would read "0 KiB", but printCache deals with it before calling this.
    if (bytes % 1024 == 0) {
        std::snprintf(text, sizeof text, "%" PRIu32 " KiB", bytes / 1024);
        return text;
    }
    return std::to_string(bytes) + " bytes";
}

// The generations whose kernels the processor runs, best first; "any processor" closes the list.
template <class Visit>
void forEachInChain(const zevra::ProcessorInfo& info, Visit visit)
{
    // The chain is an array that ends with code 0, and a null pointer counts as an empty one.
    // visit is not called for the terminator, so the closing "any processor" is left to
    // printProcessor, and the JSON has no entry for it.
    for (const zevCpuMicroarchitecture* code = info.preferenceChain; code && *code != 0; ++code)
        visit(*code);
}

// Returns null for a row without a kind. Each caller must handle that: printText shows "?", and
// writeJson writes null.
const char* kindName(const zevra::ChosenRow& row)
{
    return row.kind ? row.kind->name : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Text

void printMask(const MaskField& field, uint64_t mask)
{
    std::printf("  %-20s 0x%016" PRIx64 "\n", field.title, mask);
    // Goes through all 64 bits rather than through the flag table, so set bits that the table does
    // not know are listed too, with "?" as their name.
    for (zev32u bit = 0; bit < 64; ++bit)
        if (mask & ZEV_FEATURE_MASK(bit))
            std::printf("    %2u  %-15s  %s\n", unsigned(bit), flagOf(field, bit), textOf(field.enumeration, bit).c_str());
}

void printExtensions(uint64_t mask)
{
    std::string line;
    for (zev32u bit = 0; bit < 64; ++bit)
        if (mask & ZEV_FEATURE_MASK(bit))
            line += (line.empty() ? "" : ", ") + extensionText(bit);
    std::printf("  %-20s %s\n", "Also used", line.empty() ? "none" : line.c_str());
}

void printCache(const char* name, const zevra::CacheInfo& cache, bool kindDecoded)
{
    if (cache.size == 0) {
        std::printf("    %-20s none found\n", name);
        return;
    }
    std::printf("    %-20s %s (%" PRIu32 " bytes), %u-byte lines, %s, ", name, sizeText(cache.size).c_str(), cache.size,
                unsigned(cache.lineSize), associativityText(cache).c_str());
    if (kindDecoded)
        std::printf("unified flag %u\n", unsigned(cache.unified));
    else
        std::printf("kind not decoded\n");
}

void printProcessor(const zevra::ProcessorInfo& info, const CacheKinds& kinds)
{
    const zevra::CpuSignature& s = info.signature;
    std::printf("Processor:\n");
    std::printf("  %-20s %s (%u)\n", "Architecture", textOf(zevEnumerationCpuArchitecture, zevCpuArchitectureX86).c_str(),
                unsigned(zevCpuArchitectureX86));
    std::printf("  %-20s %s (%u)\n", "Vendor", textOf(zevEnumerationCpuVendor, info.vendor).c_str(), unsigned(info.vendor));
    std::printf("  %-20s %s (0x%08x)", "Microarchitecture",
                textOf(zevEnumerationCpuMicroarchitecture, info.microarchitecture).c_str(), unsigned(info.microarchitecture));
    if (info.microarchitecture == zevCpuMicroarchitectureUnknown) {
        // Code 0 is every processor that no rule names, the newest ones among them.
        std::printf(": %s%sfamily %u (0x%X), model %u (0x%X) belongs to no generation with tuned kernels",
                    info.vendor != zevCpuVendorUnknown ? textOf(zevEnumerationCpuVendor, info.vendor).c_str() : "",
                    info.vendor != zevCpuVendorUnknown ? " " : "", unsigned(s.family), unsigned(s.family),
                    unsigned(s.model), unsigned(s.model));
    }
    std::printf("\n");
    std::printf("  %-20s %s\n", "Model name", shown(textOf(info.modelName)).c_str());
    std::printf("  %-20s %s\n", "Full name", shown(textOf(info.fullName)).c_str());
    std::printf("  %-20s family %u (0x%X), model %u (0x%X), stepping %u; base family %u, extended family %u, "
                "base model %u, extended model %u, type %u\n",
                "Signature", unsigned(s.family), unsigned(s.family), unsigned(s.model), unsigned(s.model),
                unsigned(s.stepping), unsigned(s.baseFamily), unsigned(s.extendedFamily), unsigned(s.baseModel),
                unsigned(s.extendedModel), unsigned(s.processorType));
    for (const MaskField& field : maskFields)
        printMask(field, info.*field.mask);
    printExtensions(info.extensionFeatures);
    std::printf("  %-20s %" PRIu32 "\n", "Logical processors", info.logicalCoresCount);

    std::printf("  Caches:\n");
    for (const CacheField& field : cacheFields)
        printCache(field.title, info.caches.*field.cache, kinds.*field.kindDecoded);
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
                    shown(*report.dump).c_str(), report.xcr0, report.logicalProcessorsReported);
    else
        std::printf("the running processor\n\n");
    printProcessor(report.info, report.cacheKinds);

    std::printf("\nImplementations:\n");
    for (const zevra::ChosenRow& row : report.implementations)
        std::printf("  %-44s %s\n", row.exportName, kindName(row) ? kindName(row) : "?");
}

// ---------------------------------------------------------------------------------------------
// JSON: one object, two spaces of indentation per level; small records of plain values on one
// line.

class JsonWriter {
public:
    // Ends the output with a newline when the writer goes out of scope. In writeJson that is after
    // the outermost close, and before main calls finishOutput.
    ~JsonWriter() { std::printf("\n"); }

    // key is null for the outermost value and for array elements. Each open needs a close with the
    // matching bracket, which is not checked. separate has to run before the push, since the comma
    // and the indentation belong to the enclosing level.
    void open(const char* key, char bracket, bool oneLine = false)
    {
        separate(key);
        std::putchar(bracket);
        // Inside a one-line level all nested levels are on one line too, whatever they ask for.
        levels_.push_back({oneLine || oneLine_(), true});
    }
    void close(char bracket)
    {
        // Copied and removed first, so that newline indents the closing bracket like the line that
        // opened the level. An empty level closes at once, giving "[]" or "{}". There must be an
        // open level, as back() on an empty vector is undefined.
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
    // Written as a string because JSON has no hexadecimal numbers. digits is a minimum width
    // filled with zeros: 5 with 16 digits gives "0x0000000000000005", and with 1 digit it gives
    // "0x5".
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
    // The state of one open object or array. empty stays true until the first value is written,
    // which decides whether a comma is due and whether the closing bracket gets a line of its own.
    struct Level {
        bool oneLine;
        bool empty;
    };

    bool oneLine_() const { return !levels_.empty() && levels_.back().oneLine; }
    // Prints an empty string padded to two columns per open level: with two levels open, the next
    // line starts after four spaces.
    void newline() { std::printf("\n%*s", int(2 * levels_.size()), ""); }

    // Has to run before each value. It writes the comma after a previous value, then a space or a
    // new line depending on the level, then the key. A one-line object thus comes out as {"value":
    // 1, "text": "x"}, and the outermost value gets no separator at all.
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
            // Set here and not by the writers of the values, so that nested objects and arrays
            // count as values of their parent as well.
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

    // The open levels, innermost last; their number is also the indentation depth.
    std::vector<Level> levels_;
};

// key is null when the object is an element of an array, as in the preference chain.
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
                json.string("flag", flagOf(field, bit));
                json.string("text", textOf(field.enumeration, bit));
                json.close('}');
            }
        json.close(']');
        json.close('}');
    }
    json.open("extension_features", '{');
    json.hex("mask", info.extensionFeatures, 16);
    json.open("bits", '[');
    for (zev32u bit = 0; bit < 64; ++bit)
        if (info.extensionFeatures & ZEV_FEATURE_MASK(bit)) {
            json.open(nullptr, '{', true);
            json.number("bit", bit);
            json.string("flag", extensionName(bit));
            json.string("text", extensionText(bit));
            json.close('}');
        }
    json.close(']');
    json.close('}');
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
        if (report.cacheKinds.*field.kindDecoded)
            json.boolean("unified", cache.unified != 0);
        else
            json.null("unified");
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

// One line, which names what was wrong: the whole help would bury it.
int usageError(const char* message, const char* argument)
{
    std::fprintf(stderr, "zevra-info: %s%s%s (zevra-info --help lists the options)\n", message, argument ? ": " : "",
                 argument ? zevra::printable(argument).c_str() : "");
    return 2;
}

// Exit status 1 when anything written to standard output did not arrive, 0 otherwise.
int finishOutput()
{
    // Cleared so that an older error is not given as the reason. ferror also catches a write that
    // failed earlier, even if the last flush succeeds; errno may then be 0, and the message names
    // no reason.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    std::fprintf(stderr, "zevra-info: cannot write the output%s%s\n", errno ? ": " : "", errno ? std::strerror(errno) : "");
    return 1;
}

// Accepts a text only if all of it is a number of at most limit, and leaves value untouched
// otherwise.
bool parseNumber(const char* text, int base, uint64_t limit, uint64_t& value)
{
    // The prefix is optional for hexadecimal input. A bare "0x" leaves an empty text, which the
    // next check refuses.
    if (base == 16 && (std::strncmp(text, "0x", 2) == 0 || std::strncmp(text, "0X", 2) == 0))
        text += 2;
    // strtoull would skip leading blanks and accept a sign, turning "-1" into the largest 64-bit
    // value, so the first character is checked before the call.
    if (*text == '\0' || *text == '-' || *text == '+' || std::isspace(static_cast<unsigned char>(*text)))
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long parsed = std::strtoull(text, &end, base);
    // errno tells of a value beyond 64 bits, and *end of anything left over, as in "12ab" or a
    // text without digits. With UINT32_MAX as the limit, 4294967295 passes and 4294967296 is
    // refused, so the narrowing to uint32_t in main loses nothing.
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
            return finishOutput();
        }
        if (option == "--version" || option == "-V") {
            const zevLibraryVersion* version = zevLibrary_GetVersion();
            std::printf("zevra-info from zevra %u.%u.%u.%u (%s)\n", version->major, version->minor, version->patchLevel,
                        version->build, version->releaseName);
            return finishOutput();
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
        print({version, zevra::processorInfo, decodedCacheKinds(zevra::runningProcessor()), zevra::chosenRows(zevra::slots),
               std::nullopt, 0, 0});
        return finishOutput();
    }

    try {
        const zevra::RecordedProcessor recorded = zevra::RecordedProcessor::fromFile(*dump, settings);
        zevra::ProcessorInfo info = zevra::unidentifiedProcessor();
        zevra::describeProcessor(recorded.reader(), info);
        zevra::Slots slots{};
        zevra::selectImplementations(info, slots);
        print({version, info, decodedCacheKinds(recorded.reader()), zevra::chosenRows(slots), dump, recorded.xcr0(),
               recorded.logicalProcessorCount()});
    } catch (const zevra::RecordError& error) {
        std::fprintf(stderr, "zevra-info: %s\n", error.what());
        return 1;
    }
    return finishOutput();
}
