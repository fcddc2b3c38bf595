#include "cpu/recorded_processor.h"

#include "cpu/features.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace zevra {
namespace {

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// Reads a register line piece by piece; any piece out of place makes the line malformed.
class LineParser {
public:
    explicit LineParser(std::string_view text) : rest_(text) {}

    bool literal(std::string_view expected)
    {
        if (rest_.substr(0, expected.size()) != expected)
            return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    bool spaces()
    {
        const std::size_t before = rest_.size();
        while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t'))
            rest_.remove_prefix(1);
        return rest_.size() != before;
    }

    // "0x" and 1 to 8 hexadecimal digits.
    bool hex32(uint32_t& value)
    {
        if (!literal("0x"))
            return false;
        std::size_t digits = 0;
        uint64_t result = 0;
        while (digits < rest_.size() && std::isxdigit(static_cast<unsigned char>(rest_[digits]))) {
            const char c = char(std::tolower(static_cast<unsigned char>(rest_[digits])));
            result = result * 16 + uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
            if (++digits > 8)
                return false;
        }
        if (digits == 0)
            return false;
        rest_.remove_prefix(digits);
        value = uint32_t(result);
        return true;
    }

    bool atEnd() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

struct RegisterLine {
    uint32_t leaf, subleaf;
    CpuidRegisters registers;
};

std::optional<RegisterLine> parseRegisterLine(std::string_view text)
{
    LineParser parser(text);
    RegisterLine line{};
    if (!parser.hex32(line.leaf) || !parser.spaces() || !parser.hex32(line.subleaf) || !parser.literal(":"))
        return std::nullopt;
    uint32_t* const registers[] = {&line.registers.eax, &line.registers.ebx, &line.registers.ecx, &line.registers.edx};
    const char* const names[] = {"eax=", "ebx=", "ecx=", "edx="};
    for (int r = 0; r < 4; ++r)
        if (!parser.spaces() || !parser.literal(names[r]) || !parser.hex32(*registers[r]))
            return std::nullopt;
    parser.spaces();
    if (!parser.atEnd())
        return std::nullopt;
    return line;
}

std::string hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

} // namespace

RecordedProcessor RecordedProcessor::fromFile(const std::string& path, const RecordedSettings& settings)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw RecordError(path + ": cannot be read");
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
        throw RecordError(path + ": cannot be read");
    return fromText(text.str(), path, settings);
}

RecordedProcessor RecordedProcessor::fromText(std::string_view text, std::string_view origin,
                                              const RecordedSettings& settings)
{
    RecordedProcessor processor;
    std::map<std::pair<uint32_t, uint32_t>, int> firstLine;
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view raw = text.substr(start, end - start);
        start = end + 1;
        ++number;

        const std::string_view line = trimmed(raw);
        const auto fail = [&](const std::string& why) {
            throw RecordError(std::string(origin) + ":" + std::to_string(number) + ": " + why + ": \"" +
                              std::string(line) + "\"");
        };
        if (line.find('\0') != std::string_view::npos)
            fail("not a text file");
        // Register lines are the ones that start with a number; headers like "CPU:" do not.
        if (line.substr(0, 2) != "0x")
            continue;
        const std::optional<RegisterLine> parsed = parseRegisterLine(line);
        if (!parsed)
            fail("malformed register line (expected \"0xLEAF 0xSUBLEAF: eax=0x... ebx=0x... ecx=0x... edx=0x...\")");
        const auto key = std::make_pair(parsed->leaf, parsed->subleaf);
        if (const auto seen = firstLine.find(key); seen != firstLine.end())
            fail("leaf " + hex(parsed->leaf) + " subleaf " + hex(parsed->subleaf) + " already given on line " +
                 std::to_string(seen->second) + " (a dump of more than one processor? record one with cpuid -r -1)");
        firstLine.emplace(key, number);
        processor.leaves_.emplace(key, parsed->registers);
    }
    if (processor.leaves_.empty())
        throw RecordError(std::string(origin) + ": no register lines (not a cpuid -r -1 dump)");
    if (!processor.leaves_.count({0, 0}))
        throw RecordError(std::string(origin) + ": leaf 0x00000000 is missing, so the vendor and the leaf range are unknown");

    if (settings.xcr0)
        processor.xcr0_ = *settings.xcr0;
    else if ((processor.cpuid(1, 0).ecx >> leaf1EcxOsxsave) & 1)
        processor.xcr0_ = processor.cpuid(0xD, 0).eax;
    processor.logicalProcessors_ = settings.logicalProcessors;
    return processor;
}

CpuidRegisters RecordedProcessor::cpuid(uint32_t leaf, uint32_t subleaf) const
{
    const auto found = leaves_.find({leaf, subleaf});
    return found != leaves_.end() ? found->second : CpuidRegisters{0, 0, 0, 0};
}

ProcessorReader RecordedProcessor::reader() const
{
    return {[](const void* context, uint32_t leaf, uint32_t subleaf) {
                return static_cast<const RecordedProcessor*>(context)->cpuid(leaf, subleaf);
            },
            // Only XCR0 is recorded; no other extended control register is read.
            [](const void* context, uint32_t index) {
                return index == 0 ? static_cast<const RecordedProcessor*>(context)->xcr0() : uint64_t(0);
            },
            [](const void* context) { return static_cast<const RecordedProcessor*>(context)->logicalProcessorCount(); },
            this};
}

} // namespace zevra
