// A recorded processor behind the identification seam: the registers that `cpuid -r -1` printed
// for a real machine, with the XCR0 value and the processor count given beside them.
//
// Only lines of the form
//    0x00000001 0x00: eax=0x00a10f11 ebx=0x0e100800 ecx=0xfffa3203 edx=0x178bfbfd
// (leaf, subleaf, four registers) count; other lines, such as "CPU:", are ignored. A leaf that
// the dump does not list answers zero, and asking a leaf again answers the same registers.
#pragma once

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

struct RecordedSettings {
    // XCR0 as XGETBV would return it. Left out: the state components the processor supports
    // (leaf 0xD subleaf 0 EAX) when leaf 1 reports OSXSAVE, otherwise 0.
    std::optional<uint64_t> xcr0;
    // What the operating system would report; 0 means it did not say.
    uint32_t logicalProcessors = 0;
};

class RecordedProcessor {
public:
    // Throws RecordError.
    static RecordedProcessor fromFile(const std::string& path, const RecordedSettings& settings = {});
    static RecordedProcessor fromText(std::string_view text, std::string_view origin,
                                      const RecordedSettings& settings = {});

    CpuidRegisters cpuid(uint32_t leaf, uint32_t subleaf) const;
    uint64_t xcr0() const { return xcr0_; }
    uint32_t logicalProcessorCount() const { return logicalProcessors_; }

    // The seam over this recording; valid while the recording lives.
    ProcessorReader reader() const;

private:
    RecordedProcessor() = default;

    std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters> leaves_;
    uint64_t xcr0_ = 0;
    uint32_t logicalProcessors_ = 0;
};

} // namespace zevra
