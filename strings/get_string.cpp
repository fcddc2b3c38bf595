// SPDX-License-Identifier: BSD-3-Clause
// zevLibrary_GetString: the text of any enumeration value, copied into the caller's buffer.
#include "base/memory.h"
#include "base/shared_fields.h"
#include "cpu/processor_info.h"
#include "strings/text_tables.h"

namespace zevra::texts {
namespace {

// A table with two rows for one value would make the answer depend on row order, and an empty
// text would break the promise that a capacity of 0 always reports the required length.
consteval bool isWellFormed(TextTable table)
{
    for (std::size_t i = 0; i < table.count; ++i) {
        if (table.rows[i].text.length == 0)
            return false;
        for (std::size_t j = i + 1; j < table.count; ++j)
            if (table.rows[i].value == table.rows[j].value)
                return false;
    }
    return true;
}

consteval bool selectorsAreWellFormed()
{
    for (const Selector& selector : selectors) {
        if (!isWellFormed(selector.table) || !isWellFormed(selector.fallback))
            return false;
        if (selector.enumeration == zevEnumerationCpuModelName || selector.enumeration == zevEnumerationCpuFullName)
            return false;
        for (const Selector& other : selectors)
            if (&other != &selector && other.enumeration == selector.enumeration)
                return false;
    }
    return true;
}

static_assert(selectorsAreWellFormed());

} // namespace

// The processor's names are read field by field with relaxed loads, like their text: a repeated
// zevLibrary_Init may store them at the same moment. Before the first one they are empty spans.
TextSpan enumerationText(const ProcessorInfo& info, zevEnumeration enumeration, zev32u value)
{
    if (enumeration == zevEnumerationCpuModelName || enumeration == zevEnumerationCpuFullName) {
        const TextSpan& name = enumeration == zevEnumerationCpuModelName ? info.modelName : info.fullName;
        const zevSize length = acquireLoad(name.length);
        const char* text = relaxedLoad(name.text);
        return text ? TextSpan{text, length} : TextSpan{nullptr, 0};
    }
    for (const Selector& selector : selectors) {
        if (selector.enumeration != enumeration)
            continue;
        const TextSpan found = selector.table.find(value);
        return found.text ? found : selector.fallback.find(value);
    }
    return TextSpan{nullptr, 0};
}

} // namespace zevra::texts

extern "C" zevStatus zevLibrary_GetString(zevEnumeration enumeration, zev32u value, void* buffer, zevSize* length)
{
    using zevra::unalignedLoad;
    using zevra::unalignedStore;
    if (!buffer || !length)
        return zevStatusNullPointer;
    // A name that identification has not built yet is an empty span, like a value without text.
    const zevra::TextSpan found = zevra::texts::enumerationText(zevra::processorInfo, enumeration, value);
    if (found.length == 0)
        return zevStatusInvalidArgument;
    if (found.length > unalignedLoad(length)) {
        unalignedStore(length, found.length);
        return zevStatusInsufficientBuffer;
    }
    // Character by character with relaxed loads: a name may be stored by zevLibrary_Init meanwhile.
    char* out = static_cast<char*>(buffer);
    for (zevSize i = 0; i < found.length; ++i)
        out[i] = zevra::relaxedLoad(found.text[i]);
    unalignedStore(length, found.length);
    return zevStatusOk;
}
