// SPDX-License-Identifier: BSD-3-Clause
// Which row of its dispatch table each slot holds, by row kind: what tools show and tests check
// about a selection.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "library/dispatch_tables.h"
#include "library/slots.h"

namespace zevra {

struct ChosenRow {
    const char* exportName;
    const RowKind* kind; // null when the slot holds no implementation of its table
};

// The kind of the row whose implementation the slot holds (the generic row included).
template <class Function>
const RowKind* kindOfChosenRow(DispatchTable<Function> table, Function* chosen)
{
    const DispatchEntry<Function>* row = rowOf(table, chosen);
    return row ? row->kind : nullptr;
}

using ChosenRows = std::array<ChosenRow, computationalExportCount>;

// In the order of the export list.
inline ChosenRows chosenRows(const Slots& slots)
{
    ChosenRows rows{};
    std::size_t i = 0;
#define ZEVRA_CHOSEN(name, ...) rows[i++] = {#name, kindOfChosenRow(tables::name, slots.name)};
    ZEVRA_COMPUTATIONAL_EXPORTS(ZEVRA_CHOSEN)
#undef ZEVRA_CHOSEN
    return rows;
}

inline const RowKind* chosenKind(const ChosenRows& rows, std::string_view exportName)
{
    for (const ChosenRow& row : rows)
        if (exportName == row.exportName)
            return row.kind;
    return nullptr;
}

} // namespace zevra
