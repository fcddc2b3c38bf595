// SPDX-License-Identifier: BSD-3-Clause
// Texts without a terminating zero, constant texts and the tables that map enumeration values to
// them: what identification, the text tables and zevLibrary_GetString share.
#pragma once

#include <cstddef>

#include "zevra.h"

namespace zevra {

// A text without a terminating zero. An empty span has a null pointer and length 0.
struct TextSpan {
    const char* text;
    zevSize length;
};

// A string literal as a TextSpan, its length counted at compile time without the literal's zero.
template <std::size_t N>
consteval TextSpan text(const char (&literal)[N])
{
    return TextSpan{literal, N - 1};
}

// One line of a text table: an enumeration value (or a bit number) and its text.
struct TextRow {
    zev32u value;
    TextSpan text;
};

// A whole table, with the number of its rows.
struct TextTable {
    const TextRow* rows;
    std::size_t count;

    template <std::size_t N>
    constexpr TextTable(const TextRow (&table)[N]) : rows(table), count(N) {}
    constexpr TextTable() : rows(nullptr), count(0) {}

    // The text of value, or an empty span when the table has none.
    constexpr TextSpan find(zev32u value) const
    {
        for (std::size_t i = 0; i < count; ++i)
            if (rows[i].value == value)
                return rows[i].text;
        return TextSpan{nullptr, 0};
    }
};

} // namespace zevra
