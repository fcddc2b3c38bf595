// SPDX-License-Identifier: BSD-3-Clause
// A recorded processor behind the identification seam: the registers that `cpuid -r -1` printed
// for a real machine, with the XCR0 value and the processor count given beside them.
//
// Only lines of the form
//    0x00000001 0x00: eax=0x00a10f11 ebx=0x0e100800 ecx=0xfffa3203 edx=0x178bfbfd
// (leaf, subleaf, four registers) count; other lines, such as "CPU:", are ignored. A leaf that
// the dump does not list answers zero, and asking a leaf again answers the same registers.
//
// A file is read as a stream, a line at a time, and refused at the first sign that it is no such
// dump: a NUL byte, a line longer than any dump's, a malformed register line, or more bytes than
// any dump holds. So any file, /dev/zero and endless streams included, is answered at once and
// in little memory, and a message quotes no more of it than a short, escaped prefix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "cpu/processor_reader.h"

namespace zevra {

// A dump that cannot be read, or a line in it that looks like a register line but is not one.
// The message names the file and line.
struct RecordError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `cpuid -r -1` prints one processor in a few hundred lines of about 80 bytes; the largest of
// some 400 real dumps has 1953 lines (156 KB) and none a line longer than 98 bytes.
inline constexpr std::size_t maximumDumpBytes = std::size_t(4) << 20;
inline constexpr std::size_t maximumLineBytes = 1024;

// Text from outside (a line of a dump, a file name, a brand string) as messages and reports show
// it: printable ASCII as it is, a backslash as \\, every other byte as \xHH; cut, with "...",
// where it would take more than `limit` characters. What it gives is printable ASCII alone, so
// nothing read can move a terminal's cursor, ring its bell or break a line.
std::string printable(std::string_view text, std::size_t limit = 96);

struct RecordedSettings {
    // XCR0 as XGETBV would return it. Left out: the state components the processor supports
    // (leaf 0xD subleaf 0 EAX) when leaf 1 reports OSXSAVE, otherwise 0.
    std::optional<uint64_t> xcr0;
    // What the operating system would report; 0 means it did not say.
    uint32_t logicalProcessors = 0;
};

class RecordedProcessor {
public:
    // Throws RecordError, whose message starts with the origin (the file's name, escaped), then
    // the line's number where a line is at fault.
    static RecordedProcessor fromFile(const std::string& path, const RecordedSettings& settings = {});
    // The same reading, of text at hand.
    static RecordedProcessor fromText(std::string_view text, std::string_view origin,
                                      const RecordedSettings& settings = {});

    CpuidRegisters cpuid(uint32_t leaf, uint32_t subleaf) const;
    uint64_t xcr0() const { return xcr0_; }
    uint32_t logicalProcessorCount() const { return logicalProcessors_; }

    // The seam over this recording; valid while the recording lives.
    ProcessorReader reader() const;

private:
    class Parser;

    RecordedProcessor() = default;
    static RecordedProcessor finish(Parser& parser, const RecordedSettings& settings);

    std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters> leaves_;
    uint64_t xcr0_ = 0;
    uint32_t logicalProcessors_ = 0;
};

} // namespace zevra
