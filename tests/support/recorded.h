// SPDX-License-Identifier: BSD-3-Clause
// Identification of recorded processors in tests: real dumps from tests/data/cpuid/, small
// hand-made dumps written in the same format, and what selection gives on them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "cpu/identification.h"
#include "cpu/processor_info.h"
#include "cpu/recorded_processor.h"
#include "library/chosen_rows.h"
#include "library/lifecycle.h"
#include "library/slots.h"

namespace zevra::test {

inline std::string cpuidDumpPath(const std::string& name)
{
    return std::string(ZEVRA_CPUID_DUMPS) + "/" + name;
}

inline ProcessorInfo identify(const RecordedProcessor& recorded)
{
    ProcessorInfo info = unidentifiedProcessor();
    describeProcessor(recorded.reader(), info);
    return info;
}

// A real processor from tests/data/cpuid/.
inline ProcessorInfo identifyDump(const std::string& name, const RecordedSettings& settings = {})
{
    return identify(RecordedProcessor::fromFile(cpuidDumpPath(name), settings));
}

// A hand-made dump, written out as `cpuid -r -1` would print it.
class Dump {
public:
    // Leaf 0 with the maximum basic leaf and a 12-character vendor string.
    Dump(uint32_t maxBasic, std::string_view vendor)
    {
        uint32_t words[3] = {};
        for (int i = 0; i < 12; ++i)
            words[i / 4] |= uint32_t(uint8_t(vendor[i])) << (8 * (i % 4));
        leaf(0, maxBasic, words[0], words[2], words[1]); // characters 0-3 in EBX, 4-7 in EDX, 8-11 in ECX
    }

    Dump& leaf(uint32_t leaf, uint32_t eax, uint32_t ebx, uint32_t ecx, uint32_t edx, uint32_t subleaf = 0)
    {
        leaves_[{leaf, subleaf}] = {eax, ebx, ecx, edx};
        return *this;
    }

    std::string text() const
    {
        std::string text = "CPU:\n";
        char line[128];
        for (const auto& [key, r] : leaves_) {
            std::snprintf(line, sizeof line, "   0x%08x 0x%02x: eax=0x%08x ebx=0x%08x ecx=0x%08x edx=0x%08x\n",
                          key.first, key.second, r.eax, r.ebx, r.ecx, r.edx);
            text += line;
        }
        return text;
    }

    ProcessorInfo identify(const RecordedSettings& settings = {}) const
    {
        return test::identify(RecordedProcessor::fromText(text(), "hand-made dump", settings));
    }

private:
    std::map<std::pair<uint32_t, uint32_t>, CpuidRegisters> leaves_;
};

// What the library's own tables give each export on this processor.
inline ChosenRows selectionOn(const ProcessorInfo& info)
{
    Slots slots{};
    selectImplementations(info, slots);
    return chosenRows(slots);
}

// Whether the library's table of the export holds a row of this kind.
inline bool tableHasKind(std::string_view exportName, const RowKind& kind)
{
    bool found = false;
#define ZEVRA_FIND(name, ...)                          \
    if (exportName == #name)                          \
        for (const auto& row : tables::name)          \
            found = found || row.kind == &kind;
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_FIND)
#undef ZEVRA_FIND
    return found;
}

} // namespace zevra::test
