// SPDX-License-Identifier: BSD-3-Clause
// The lists that must hold every Math function, every generation and every kernel row, beside the
// one list each comes from: zevra.h declares every Math function of math/functions.h and states
// at each the bounds asserted there and the worst argument that the search found on each range
// (measure/worst_inputs.h); both tables of docs/accuracy.md have every range and a column for
// every row of the Math tables; every generation has row kinds and is reached by its own
// microarchitecture's chain, and every row of every table is of a known kind. And zevra.h states
// the rule of overlapping arrays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "base/exports.h"
#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "measure/math_functions.h"
#include "tests/support/documents.h"
#include "tests/support/pattern.h"

namespace {
using namespace zevra::measure;
using zevra::test::fileText, zevra::test::flowed;

std::string boundText(double bound)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", bound);
    return text;
}

// The comment just before the declaration of a function in zevra.h; empty if there is none.
std::string commentBefore(const std::string& header, const std::string& function)
{
    const std::size_t declaration = header.find(" " + function + "(");
    if (declaration == std::string::npos)
        return "";
    const std::size_t end = header.rfind("*/", declaration), start = header.rfind("/*", declaration);
    if (end == std::string::npos || start == std::string::npos || start > end)
        return "";
    // Only the declaration's own line may lie between the comment and the name.
    if (header.find('\n', end + 2) < header.rfind('\n', declaration))
        return "";
    return header.substr(start, end + 2 - start);
}

// The argument list each shape of the export table stands for, of elements In and Out.
using Shape = zevra::ExportShape;
template <Shape shape, class In, class Out>
constexpr auto argumentsOf()
{
    if constexpr (shape == Shape::unary || shape == Shape::unaryReduction)
        return std::type_identity<zevStatus(const In*, Out*, zevSize)>{};
    else if constexpr (shape == Shape::ternary)
        return std::type_identity<zevStatus(const In*, const In*, const In*, Out*, zevSize)>{};
    else // binary and its reduction (x, y, result), and in place (x, the scalar through y, z)
        return std::type_identity<zevStatus(const In*, const In*, Out*, zevSize)>{};
}

// Each row's name begins with its family and operation, and zevra.h declares it with the argument
// list its shape and types imply.
constexpr bool namedAfter(std::string_view name, std::string_view family, std::string_view operation)
{
    return name.starts_with("zev") && name.substr(3).starts_with(family) &&
           name.substr(3 + family.size()).starts_with("_") &&
           name.substr(4 + family.size()).starts_with(operation) &&
           name.substr(4 + family.size() + operation.size()).starts_with("_");
}
#define CHECK(name, family, operation, shape, In, Out, ...)                                                         \
    static_assert(std::is_same_v<decltype(::name), decltype(argumentsOf<Shape::shape, In, Out>())::type>,                     \
                  #name ": zevra.h declares other arguments than its row of the export table implies");           \
    static_assert(namedAfter(#name, #family, #operation), #name ": not named after its family and operation");
ZEVRA_COMPUTATIONAL_EXPORTS(CHECK)
#undef CHECK

// zevra.h declares every export of the list and nothing else.
TEST(ExportList, ZevraHDeclaresExactlyTheListedExports)
{
    const std::string header = fileText(ZEVRA_HEADER_PATH);
    std::vector<std::string> declared;
    for (const auto& match : zevra::test::Pattern(R"(ZEV_API[^;(]*\b(zev\w+)\s*\()").all(header))
        declared.push_back(match[1]);
#define ZEVRA_NAME(name, ...) #name,
    const std::vector<std::string> listed = {ZEVRA_EXPORTS(ZEVRA_NAME)};
#undef ZEVRA_NAME
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()).size(), listed.size()) << "an export listed twice";
    EXPECT_EQ(std::set<std::string>(declared.begin(), declared.end()), std::set<std::string>(listed.begin(), listed.end()))
        << "zevra.h and base/exports.h name different exports";
    EXPECT_EQ(declared.size(), listed.size());
}

// The export table's Math rows are the Math functions of math/functions.h, in its order.
TEST(MathFunctionList, TheExportTableHoldsTheMathFunctionsInTheirOrder)
{
#define ZEVRA_NAME(name, ...) std::string(#name),
    const std::vector<std::string> rows = {ZEVRA_MATH_EXPORTS(ZEVRA_NAME)};
#undef ZEVRA_NAME
    std::vector<std::string> functions;
    for (const MathExport& function : mathExports)
        functions.push_back(function.exportName);
    EXPECT_EQ(rows, functions);
}

TEST(MathFunctionList, ZevraHDeclaresExactlyTheMathFunctions)
{
    const std::string header = fileText(ZEVRA_HEADER_PATH);
    std::set<std::string> declared, listed;
    for (const auto& match : zevra::test::Pattern(R"(\b(zevMath_\w+)\()").all(header))
        declared.insert(match[1]);
    for (const MathExport& function : mathExports)
        listed.insert(function.exportName);
    EXPECT_EQ(declared, listed) << "zevra.h and math/functions.h list different Math functions";
}

// What zevra.h states at each function agrees with the bounds math/functions.h asserts.
TEST(MathFunctionList, ZevraHStatesEveryAssertedBoundAndItsRange)
{
    const std::string header = fileText(ZEVRA_HEADER_PATH);
    for (const MathExport& function : mathExports) {
        const std::string comment = commentBefore(header, function.exportName);
        EXPECT_NE(comment, "") << function.exportName << " has no comment in zevra.h";
        int asserted = 0;
        for (const Range& range : ranges) {
            if (range.function != function.function || !range.bound)
                continue;
            ++asserted;
            EXPECT_NE(comment.find("at most " + boundText(range.bound) + " ulp"), std::string::npos)
                << function.exportName << ": zevra.h does not state the bound " << range.bound << " ulp";
            EXPECT_NE(comment.find(range.label), std::string::npos)
                << function.exportName << ": zevra.h does not name the range " << range.label;
        }
        EXPECT_GT(asserted, 0) << function.exportName << " has no range with an asserted bound in math/functions.h";
    }
}

// An output that overlaps an input shifted by some elements gets different bits from different
// rows (their blocks read and write in different orders), so zevra.h forbids it in so many words.
TEST(HeaderConventions, AnOutputIsTheSameArrayAsAnInputOrApartFromIt)
{
    const std::string header = flowed(fileText(ZEVRA_HEADER_PATH));
    EXPECT_NE(header.find("An output is either the very same array as an input (where a function says that it may be) or "
                          "does not overlap it"),
              std::string::npos);
}

// The cells of a Markdown table row, "\|" read as a pipe.
std::vector<std::string> cells(const std::string& line)
{
    std::vector<std::string> result;
    std::string cell;
    for (std::size_t i = 1; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '|') {
            cell += '|';
            ++i;
        } else if (line[i] == '|') {
            result.push_back(cell.substr(cell.find_first_not_of(' ') == std::string::npos ? 0 : cell.find_first_not_of(' ')));
            while (!result.back().empty() && result.back().back() == ' ')
                result.back().pop_back();
            cell.clear();
        } else {
            cell += line[i];
        }
    }
    return result;
}

// A Markdown table of docs/accuracy.md between two marker lines: its header's cells and its rows'.
struct Table {
    std::vector<std::string> header;
    std::vector<std::vector<std::string>> rows;
};

Table tableBetween(const std::string& document, const std::string& start, const std::string& end)
{
    Table table;
    const std::size_t from = document.find(start), to = document.find(end);
    EXPECT_NE(from, std::string::npos) << "no line " << start;
    EXPECT_NE(to, std::string::npos) << "no line " << end;
    if (from == std::string::npos || to == std::string::npos || to < from)
        return table;
    std::istringstream lines(document.substr(from, to - from));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("| function |", 0) == 0)
            table.header = cells(line);
        else if (line.rfind("| ", 0) == 0)
            table.rows.push_back(cells(line));
    }
    return table;
}

// A table of zevra-accuracy's: a row for every range, in the order of math/functions.h, with its
// function, label and bound, and a column for every row of every Math table (from the machine it
// was made on, where every row ran, a Bulldozer row as its FMA3 twin).
void checkRangesAndRows(const Table& table, const char* which)
{
    ASSERT_EQ(table.rows.size(), std::size(ranges)) << which << ": rerun zevra-accuracy --document docs/accuracy.md";
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        ASSERT_GE(table.rows[i].size(), 3u);
        EXPECT_EQ(table.rows[i][0], exportOf(ranges[i].function).name) << which << ", row " << i;
        EXPECT_EQ(table.rows[i][1], ranges[i].label) << which << ", row " << i;
        EXPECT_EQ(table.rows[i][2], ranges[i].bound ? boundText(ranges[i].bound) : "-") << which << ", row " << i;
    }
    // Every range row of a function has a result for every row of that function's table.
    for (std::size_t i = 0; i < table.rows.size(); ++i) {
        const MathExport& function = exportOf(ranges[i].function);
        for (const auto& row : function.table) {
            const std::string name = row.kind->name, twin = name + " (FMA3 twin)";
            std::size_t column = 0;
            while (column < table.header.size() && table.header[column] != name && table.header[column] != twin)
                ++column;
            EXPECT_TRUE(column < table.header.size() && column < table.rows[i].size() && !table.rows[i][column].empty())
                << which << ": " << function.name << " on " << ranges[i].label << ", " << name
                << ": no result (rerun zevra-accuracy --document docs/accuracy.md)";
        }
    }
}

// The accuracy table of docs/accuracy.md is zevra-accuracy's output.
TEST(MathFunctionList, TheAccuracyTableHoldsEveryRangeAndEveryRow)
{
    const Table table = tableBetween(fileText(ZEVRA_ACCURACY_DOCUMENT_PATH), "<!-- zevra-accuracy table -->",
                                     "<!-- end of zevra-accuracy table -->");
    checkRangesAndRows(table, "the accuracy table");
}

std::string shortest(double x)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// The worst argument of a range among those that the search found (measure/worst_inputs.h): the
// one with the largest error in any implementation.
const WorstInput* worstOf(const Range& range)
{
    const WorstInput* worst = nullptr;
    for (const WorstInput& input : worstInputs)
        if (input.function == range.function && std::string(input.range) == range.label && (!worst || input.ulps > worst->ulps))
            worst = &input;
    return worst;
}

// So is its table of the worst arguments that the search found, and the argument it names for
// each range is one of them.
TEST(MathFunctionList, TheWorstArgumentsTableHoldsEveryRangeAndEveryRow)
{
    const Table table = tableBetween(fileText(ZEVRA_ACCURACY_DOCUMENT_PATH), "<!-- zevra-accuracy worst arguments -->",
                                     "<!-- end of zevra-accuracy worst arguments -->");
    checkRangesAndRows(table, "the table of the worst arguments");
    for (std::size_t i = 0; i < table.rows.size() && i < std::size(ranges); ++i) {
        ASSERT_GE(table.rows[i].size(), 4u);
        bool found = false;
        for (const WorstInput& input : worstInputs)
            found |= input.function == ranges[i].function && std::string(input.range) == ranges[i].label &&
                     shortest(input.x) == table.rows[i][3];
        EXPECT_TRUE(found) << exportOf(ranges[i].function).name << " on " << ranges[i].label << ": " << table.rows[i][3]
                           << " is not among the worst arguments of measure/worst_inputs.h";
    }
}

// zevra.h names at each function the worst argument the search found on each of its ranges.
TEST(MathFunctionList, ZevraHNamesTheWorstArgumentOfEveryRange)
{
    const std::string header = fileText(ZEVRA_HEADER_PATH);
    for (const Range& range : ranges) {
        const MathExport& function = exportOf(range.function);
        const WorstInput* worst = worstOf(range);
        ASSERT_NE(worst, nullptr) << function.name << " on " << range.label << ": no worst argument (rerun the search)";
        EXPECT_NE(flowed(commentBefore(header, function.exportName)).find(std::string(function.name) + "(" + shortest(worst->x) + ")"),
                  std::string::npos)
            << function.exportName << ": zevra.h does not name " << function.name << "(" << shortest(worst->x) << "), the worst on "
            << range.label;
    }
}

// Every generation has kinds of rows, and one tuned for a microarchitecture is the first choice
// of that microarchitecture's own chain, so that its kernels can be chosen at all.
TEST(GenerationList, EveryGenerationHasRowKindsAndLeadsItsOwnChain)
{
    for (const zevra::Generation* generation : zevra::generations::all) {
        int kinds = 0;
        for (const zevra::RowKind* kind : zevra::rows::all)
            kinds += kind->generation == generation;
        EXPECT_GT(kinds, 0) << generation->name << " has no row kind (library/generations.h)";
        if (generation->microarchitecture != 0) {
            EXPECT_EQ(zevra::preferenceChainOf(generation->microarchitecture)[0], generation->microarchitecture)
                << generation->name << ": its microarchitecture has no chain of its own (library/preference_chains.cpp)";
        }
    }
}

// Every row of every table is of a kind of library/generations.h, so that selection, zevra-info
// and the tests know it.
TEST(GenerationList, EveryRowOfEveryTableIsOfAKnownKind)
{
    std::size_t rows = 0;
#define CHECK(name, ...)                                                                                     \
    for (const auto& row : zevra::tables::name) {                                                            \
        ++rows;                                                                                              \
        EXPECT_NE(std::find(std::begin(zevra::rows::all), std::end(zevra::rows::all), row.kind),            \
                  std::end(zevra::rows::all))                                                                \
            << #name << ", row " << (&row - zevra::tables::name.data());                                     \
    }
    ZEVRA_COMPUTATIONAL_EXPORTS(CHECK)
#undef CHECK
    EXPECT_GT(rows, std::size_t(54));
}

} // namespace
