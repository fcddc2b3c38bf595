// SPDX-License-Identifier: BSD-3-Clause
#include "cpu/recorded_processor.h"

#include "cpu/features.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zevra {
namespace {

// Turns the text of a register dump into a lookup table that answers CPUID queries. Both factories
// feed a Parser through take(), which cuts the bytes into lines and stores each register line
// under its leaf and subleaf. The static finish() then flushes the last line, moves the table into
// the new object, checks it and settles XCR0. From there cpuid() only looks up, and reader() wraps
// the object in plain function pointers. Bad input leaves by a RecordError at whatever stage
// notices it, so no half-read recording is returned.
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
    // Keeps a view, not a copy, so the text must outlive the parser. A failed piece may already
    // have consumed its beginning (hex32 takes "0x" before it looks for digits), so parsing cannot
    // resume after a false.
    explicit LineParser(std::string_view text) : rest_(text) {}

    bool literal(std::string_view expected)
    {
        // substr clamps to what is left, so a rest shorter than the expected text compares unequal
        // instead of throwing.
        if (rest_.substr(0, expected.size()) != expected)
            return false;
        rest_.remove_prefix(expected.size());
        return true;
    }

    // True only if at least one blank was consumed: callers test the result where a separator is
    // required and ignore it where blanks are optional.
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
            // Each digit shifts the earlier ones up by four bits: "1f" gives 1, then 1 * 16 + 15 =
            // 31.
            result = result * 16 + uint64_t(c <= '9' ? c - '0' : c - 'a' + 10);
            // A ninth digit fails here, so the narrowing to 32 bits below never drops a set bit.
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
    // Targets and names are paired by index, so both arrays must keep the same order; it is also
    // the only order accepted in a line.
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

// A file descriptor closed whichever way reading ends.
struct OpenFile {
    std::FILE* stream;
    ~OpenFile()
    {
        if (stream)
            std::fclose(stream);
    }
};

} // namespace

std::string printable(std::string_view text, std::size_t limit)
{
    std::string shown;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Zero-filled, so a single character is already a terminated string; the longest piece,
        // such as \x1b, takes four characters and its terminator.
        char piece[8] = {char(byte), 0};
        if (byte == '\\')
            std::strcpy(piece, "\\\\");
        else if (byte < 0x20 || byte >= 0x7F)
            std::snprintf(piece, sizeof piece, "\\x%02x", unsigned(byte));
        // Tested before appending, so an escape is never cut in half. The dots come on top of the
        // limit: with limit 4, "ab" and a line feed would need 6 characters and give "ab...".
        if (shown.size() + std::strlen(piece) > limit)
            return shown + "...";
        shown += piece;
    }
    return shown;
}

// The dump's bytes, taken as they come, split into lines as they arrive: nothing is kept but the
// line at hand (at most maximumLineBytes of it) and the registers read so far.
class RecordedProcessor::Parser {
public:
    explicit Parser(std::string_view origin) : origin_(printable(origin, 256)) { line_.reserve(maximumLineBytes); }

    // Throws RecordError at the first byte that cannot belong to a dump.
    void take(std::string_view bytes)
    {
        for (const char byte : bytes) {
            // The count runs across calls, so the limit covers the whole stream however it is
            // split into buffers.
            if (++size_ > maximumDumpBytes)
                fail("more than " + std::to_string(maximumDumpBytes >> 20) +
                     " MiB, larger than any cpuid -r -1 dump; stopped reading");
            if (byte == '\n') {
                endLine();
                continue;
            }
            // Line breaks are handled above and don't count: a line of exactly maximumLineBytes
            // passes, and one more byte is refused before line_ can grow.
            if (line_.size() == maximumLineBytes)
                fail("a line of more than " + std::to_string(maximumLineBytes) +
                     " bytes, longer than any line of a cpuid -r -1 dump");
            // Appended before the NUL test so that the message quotes the offending byte, as \x00.
            line_ += byte;
            if (byte == '\0')
                fail("not a text file: a NUL byte");
        }
    }

    // The last line, when the dump does not end with a line break.
    void finish()
    {
        if (!line_.empty())
            endLine();
    }

    [[noreturn]] void unreadable(int error) const
    {
        throw RecordError(origin_ + ": cannot be read (" + std::strerror(error) + ")");
    }

    [[noreturn]] void refuse(const std::string& why) const { throw RecordError(origin_ + ": " + why); }

    std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters>& leaves() { return leaves_; }

private:
    // For faults tied to the current line: adds its number and an escaped quote of it, whereas
    // refuse() speaks of the dump as a whole.
    [[noreturn]] void fail(const std::string& why) const
    {
        const std::string_view line = trimmed(line_);
        throw RecordError(origin_ + ":" + std::to_string(lineNumber_) + ": " + why +
                          (line.empty() ? "" : ": \"" + printable(line) + "\""));
    }

    void endLine()
    {
        // Trimming also drops the carriage return of a CRLF ending. The view points into line_,
        // which must not be cleared before the last use of it.
        const std::string_view line = trimmed(line_);
        // Register lines are the ones that start with a number; headers like "CPU:" do not.
        if (line.substr(0, 2) == "0x") {
            const std::optional<RegisterLine> parsed = parseRegisterLine(line);
            if (!parsed)
                fail("malformed register line (expected \"0xLEAF 0xSUBLEAF: eax=0x... ebx=0x... ecx=0x... edx=0x...\")");
            const auto key = std::make_pair(parsed->leaf, parsed->subleaf);
            // Without this check emplace would silently keep the first registers and mix
            // processors in one recording.
            if (const auto seen = firstLine_.find(key); seen != firstLine_.end())
                fail("leaf " + hex(parsed->leaf) + " subleaf " + hex(parsed->subleaf) + " already given on line " +
                     std::to_string(seen->second) + " (a dump of more than one processor? record one with cpuid -r -1)");
            firstLine_.emplace(key, lineNumber_);
            leaves_.emplace(key, parsed->registers);
        }
        line_.clear();
        ++lineNumber_;
    }

    std::string origin_;
    std::string line_;
    uint64_t lineNumber_ = 1;
    uint64_t size_ = 0;
    std::map<std::pair<uint32_t, uint32_t>, uint64_t> firstLine_;
    std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters> leaves_;
};

RecordedProcessor RecordedProcessor::fromFile(const std::string& path, const RecordedSettings& settings)
{
    Parser parser(path);
    // Binary: the bytes of the file as they are, on every system.
    const OpenFile file{std::fopen(path.c_str(), "rb")};
    if (!file.stream)
        parser.unreadable(errno);
    char buffer[1 << 14];
    for (;;) {
        const std::size_t count = std::fread(buffer, 1, sizeof buffer, file.stream);
        parser.take({buffer, count});
        // A short read means end of file or an error, and only ferror tells them apart. A file
        // that exactly fills the buffer takes one more read, which returns 0 bytes.
        if (count < sizeof buffer) {
            if (std::ferror(file.stream))
                parser.unreadable(errno);
            break;
        }
    }
    return finish(parser, settings);
}

RecordedProcessor RecordedProcessor::fromText(std::string_view text, std::string_view origin,
                                              const RecordedSettings& settings)
{
    Parser parser(origin);
    parser.take(text);
    return finish(parser, settings);
}

RecordedProcessor RecordedProcessor::finish(Parser& parser, const RecordedSettings& settings)
{
    parser.finish();
    RecordedProcessor processor;
    // The parser's table is given up here, so the checks below look at the processor's; refuse()
    // needs only the origin, which stays.
    processor.leaves_ = std::move(parser.leaves());
    if (processor.leaves_.empty())
        parser.refuse("no register lines (not a cpuid -r -1 dump)");
    if (!processor.leaves_.count({0, 0}))
        parser.refuse("leaf 0x00000000 is missing, so the vendor and the leaf range are unknown");

    // A given value wins, even 0. The derived one goes through cpuid(), so the leaves must already
    // be in place, and it fills only the low 32 bits.
    if (settings.xcr0)
        processor.xcr0_ = *settings.xcr0;
    else if ((processor.cpuid(1, 0).ecx >> leaf1EcxOsxsave) & 1)
        processor.xcr0_ = processor.cpuid(0xD, 0).eax;
    processor.logicalProcessors_ = settings.logicalProcessors;
    return processor;
}

CpuidRegisters RecordedProcessor::cpuid(uint32_t leaf, uint32_t subleaf) const
{
    // The subleaf must match too: a leaf listed only with subleaf 0 answers zeros for subleaf 1.
    const auto found = leaves_.find({leaf, subleaf});
    return found != leaves_.end() ? found->second : CpuidRegisters{0, 0, 0, 0};
}

ProcessorReader RecordedProcessor::reader() const
{
    // The lambdas capture nothing, so they convert to function pointers; the object travels as
    // context. A reader stays tied to this very object, not to a copy of it.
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
