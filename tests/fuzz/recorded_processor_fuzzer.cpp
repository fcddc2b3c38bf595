// SPDX-License-Identifier: BSD-3-Clause
// Any file as a `cpuid -r -1` dump, then identification of the processor it describes: the
// reader either refuses the file with a RecordError or yields a recording, and identification
// of any recording ends with a sound description. Nothing may crash, hang or throw anything else.
//
// The input is written to a file in memory (memfd) and read by name through
// RecordedProcessor::fromFile, the very path by which zevra-info reads a dump: opening, reading
// in pieces, splitting lines across the pieces and every limit of the reader. A refusal names the
// file and is short and printable, whatever the input holds.
//
// An input that starts with a zero byte (which no dump may contain) is read as registers instead,
// so that identification meets every leaf with any contents without the fuzzer first having to
// write well-formed lines: a flags byte (bit 0: XCR0 given, bit 1: processor count given), XCR0
// (8 bytes), the count (4), then 18 bytes a leaf: which leaf (the top two bits pick 0, 0x40000000,
// 0x80000000 or 0xC0000000, the low six the leaf above it), the subleaf, EAX, EBX, ECX, EDX. They
// are printed as a dump and parsed like any other text; such a dump is refused only when it
// lacks leaf 0.
//
// A sound description: identifying it again, into the same record, changes nothing; the model name is the
// normalised brand string or "x86-64 compatible", the full name the vendor's text, a space and
// the model name (or the model name alone for an unknown vendor); the vendor and the
// microarchitecture have texts, and so does every feature bit set; the processor count is the one
// given, or 1; the preference chain ends with 0.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "cpu/identification.h"
#include "cpu/processor_info.h"
#include "cpu/recorded_processor.h"
#include "library/dispatch.h"
#include "strings/text_tables.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using zevra::ProcessorInfo;
using zevra::TextSpan;
using zevra::fuzz::Input;

constexpr TextSpan compatible = {"x86-64 compatible", 17};

bool equal(TextSpan a, std::string_view b)
{
    return a.length == b.size() && (a.length == 0 || std::memcmp(a.text, b.data(), b.size()) == 0);
}

bool hasText(const ProcessorInfo& info, zevEnumeration enumeration, zev32u value)
{
    return zevra::texts::enumerationText(info, enumeration, value).length != 0;
}

bool everyBitHasText(const ProcessorInfo& info, uint64_t mask, zevEnumeration enumeration)
{
    for (zev32u bit = 0; bit < 64; ++bit)
        if ((mask >> bit) & 1 && !hasText(info, enumeration, bit))
            return false;
    return true;
}

bool sameCache(const zevra::CacheInfo& a, const zevra::CacheInfo& b)
{
    return a.size == b.size && a.lineSize == b.lineSize && a.associativity == b.associativity && a.unified == b.unified;
}

// Field by field: padding is no part of a description. The names of a copy still point into the
// buffers of the record it was copied from, so the pointers themselves must be equal.
bool sameDescription(const ProcessorInfo& a, const ProcessorInfo& b)
{
    const zevra::CpuSignature &s = a.signature, &t = b.signature;
    const zevra::CacheHierarchy &c = a.caches, &d = b.caches;
    return s.model == t.model && s.family == t.family && s.baseModel == t.baseModel && s.baseFamily == t.baseFamily &&
           s.stepping == t.stepping && s.extendedModel == t.extendedModel && s.extendedFamily == t.extendedFamily &&
           s.processorType == t.processorType && a.isaFeatures == b.isaFeatures && a.simdFeatures == b.simdFeatures &&
           a.systemFeatures == b.systemFeatures && a.vendor == b.vendor && a.microarchitecture == b.microarchitecture &&
           a.logicalCoresCount == b.logicalCoresCount && a.preferenceChain == b.preferenceChain &&
           sameCache(c.level0Instruction, d.level0Instruction) && sameCache(c.level0Data, d.level0Data) &&
           sameCache(c.level1Instruction, d.level1Instruction) && sameCache(c.level1Data, d.level1Data) &&
           sameCache(c.level2, d.level2) && sameCache(c.level3, d.level3) && c.traceCacheSize == d.traceCacheSize &&
           c.traceCacheAssociativity == d.traceCacheAssociativity && c.prefetchSize == d.prefetchSize &&
           c.clflushLineSize == d.clflushLineSize &&
           a.modelName.text == b.modelName.text && a.modelName.length == b.modelName.length &&
           a.fullName.text == b.fullName.text && a.fullName.length == b.fullName.length &&
           std::memcmp(a.brandBuffer, b.brandBuffer, sizeof a.brandBuffer) == 0 &&
           std::memcmp(a.fullNameBuffer, b.fullNameBuffer, sizeof a.fullNameBuffer) == 0;
}

void checkDescription(const zevra::RecordedProcessor& recorded, const zevra::RecordedSettings& settings)
{
    ProcessorInfo info = zevra::unidentifiedProcessor();
    zevra::identifyProcessor(recorded.reader(), info);

    // Identifying the same processor again, into the same record, changes nothing.
    const ProcessorInfo first = info;
    zevra::identifyProcessor(recorded.reader(), info);
    ZEVRA_REQUIRE(sameDescription(first, info));

    const TextSpan model = info.modelName;
    ZEVRA_REQUIRE(model.text == info.brandBuffer ? model.length >= 1 && model.length <= sizeof info.brandBuffer
                                                 : equal(model, {compatible.text, compatible.length}));
    const TextSpan vendor = zevra::texts::enumerationText(info, zevEnumerationCpuVendor, info.vendor);
    ZEVRA_REQUIRE(vendor.length != 0);
    if (info.vendor == zevCpuVendorUnknown) {
        ZEVRA_REQUIRE(info.fullName.text == model.text && info.fullName.length == model.length);
    } else {
        const std::string expected =
            std::string(vendor.text, vendor.length) + " " + std::string(model.text, model.length);
        ZEVRA_REQUIRE(info.fullName.text == info.fullNameBuffer && equal(info.fullName, expected));
    }

    ZEVRA_REQUIRE(info.microarchitecture == 0 || info.microarchitecture >> 24 == zevCpuArchitectureX86);
    ZEVRA_REQUIRE(hasText(info, zevEnumerationCpuMicroarchitecture, info.microarchitecture));
    ZEVRA_REQUIRE(everyBitHasText(info, info.isaFeatures, zevEnumerationX86IsaFeature));
    ZEVRA_REQUIRE(everyBitHasText(info, info.simdFeatures, zevEnumerationX86SimdFeature));
    ZEVRA_REQUIRE(everyBitHasText(info, info.systemFeatures, zevEnumerationX86SystemFeature));
    ZEVRA_REQUIRE(info.logicalCoresCount == (settings.logicalProcessors ? settings.logicalProcessors : 1));

    const zevCpuMicroarchitecture* chain = zevra::preferenceChainOf(info.microarchitecture);
    std::size_t links = 0;
    while (chain[links] != 0 && links < 32)
        ++links;
    ZEVRA_REQUIRE(chain[links] == 0);
    ZEVRA_REQUIRE(links == 0 || chain[0] == info.microarchitecture);
}

// The registers of a binary input, printed as `cpuid -r -1` prints them; a leaf given twice
// keeps its first registers.
std::string dumpOf(Input& input, bool& hasLeaf0)
{
    std::string text = "CPU 0:\n";
    std::set<std::pair<uint32_t, uint32_t>> given;
    hasLeaf0 = false;
    while (!input.atEnd()) {
        const uint8_t which = input.read<uint8_t>();
        const uint32_t leaf = uint32_t(which >> 6) * 0x40000000u + (which & 0x3F);
        const uint32_t subleaf = input.read<uint8_t>();
        uint32_t registers[4];
        for (uint32_t& r : registers)
            r = input.read<uint32_t>();
        if (!given.insert({leaf, subleaf}).second)
            continue;
        hasLeaf0 = hasLeaf0 || (leaf == 0 && subleaf == 0);
        char line[128];
        std::snprintf(line, sizeof line, "   0x%08x 0x%02x: eax=0x%08x ebx=0x%08x ecx=0x%08x edx=0x%08x\n", leaf,
                      subleaf, registers[0], registers[1], registers[2], registers[3]);
        text += line;
    }
    return text;
}

// The text as the contents of one file in memory, by name: made once, rewritten for each input.
class MemoryFile {
public:
    MemoryFile() : descriptor_(memfd_create("dump", MFD_CLOEXEC)), path_("/proc/self/fd/" + std::to_string(descriptor_))
    {
        ZEVRA_REQUIRE(descriptor_ >= 0);
    }

    void hold(const std::string& text) const
    {
        ZEVRA_REQUIRE(ftruncate(descriptor_, 0) == 0);
        for (std::size_t written = 0; written < text.size();) {
            const ssize_t count = pwrite(descriptor_, text.data() + written, text.size() - written, off_t(written));
            ZEVRA_REQUIRE(count > 0);
            written += std::size_t(count);
        }
    }

    const std::string& path() const { return path_; }

private:
    int descriptor_;
    std::string path_;
};

bool printableLine(std::string_view text)
{
    for (const char c : text)
        if (c < 0x20 || c >= 0x7F)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    zevra::RecordedSettings settings;
    std::string text;
    bool registers = size > 0 && data[0] == 0;
    bool hasLeaf0 = false;
    if (registers) {
        Input input(data + 1, size - 1);
        const uint8_t flags = input.read<uint8_t>();
        const uint64_t xcr0 = input.read<uint64_t>();
        const uint32_t count = input.read<uint32_t>();
        if (flags & 1)
            settings.xcr0 = xcr0;
        if (flags & 2)
            settings.logicalProcessors = count;
        text = dumpOf(input, hasLeaf0);
    } else {
        text.assign(reinterpret_cast<const char*>(data), size);
    }

    static const MemoryFile file;
    file.hold(text);
    try {
        const zevra::RecordedProcessor recorded = zevra::RecordedProcessor::fromFile(file.path(), settings);
        ZEVRA_REQUIRE(!registers || hasLeaf0);
        checkDescription(recorded, settings);
    } catch (const zevra::RecordError& error) {
        // A refusal says where (the file, and for a bad line its number), quotes at most a short
        // prefix of a line, and holds nothing a terminal would act on.
        const std::string_view message = error.what();
        ZEVRA_REQUIRE(message.substr(0, file.path().size() + 1) == file.path() + ":");
        ZEVRA_REQUIRE(message.size() <= file.path().size() + 400);
        ZEVRA_REQUIRE(printableLine(message));
        ZEVRA_REQUIRE(!registers || !hasLeaf0);
    }
    return 0;
}
