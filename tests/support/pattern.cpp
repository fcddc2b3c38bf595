// SPDX-License-Identifier: BSD-3-Clause
#include "tests/support/pattern.h"

#include <regex>

namespace zevra::test {

// Compiles the expression once, in the constructor, and runs the queries against that one
// std::regex. Those that return matches copy them into strings through groups(), so the results do
// not depend on the text staying alive.
struct Pattern::Compiled {
    std::regex expression;
};

namespace {
// A group that took no part in the match gives an empty string, so the indexes still follow the
// expression's numbering.
Pattern::Groups groups(const std::cmatch& match)
{
    Pattern::Groups result;
    for (const auto& group : match)
        result.push_back(group.str());
    return result;
}
} // namespace

Pattern::Pattern(const std::string& expression) : compiled(new Compiled{std::regex(expression)}) {}

// Defaulted here, where Compiled is complete: unique_ptr cannot delete an incomplete type.
Pattern::~Pattern() = default;

bool Pattern::found(std::string_view text) const
{
    return std::regex_search(text.data(), text.data() + text.size(), compiled->expression);
}

std::optional<Pattern::Groups> Pattern::search(std::string_view text) const
{
    std::cmatch match;
    if (!std::regex_search(text.data(), text.data() + text.size(), match, compiled->expression))
        return std::nullopt;
    return groups(match);
}

std::optional<Pattern::Groups> Pattern::match(std::string_view text) const
{
    std::cmatch match;
    if (!std::regex_match(text.data(), text.data() + text.size(), match, compiled->expression))
        return std::nullopt;
    return groups(match);
}

std::vector<Pattern::Groups> Pattern::all(std::string_view text) const
{
    std::vector<Groups> result;
    // Empty matches count too, and the iterator steps past them: "a*" in "baa" gives "", "aa" and
    // "".
    for (std::cregex_iterator it(text.data(), text.data() + text.size(), compiled->expression), end; it != end; ++it)
        result.push_back(groups(*it));
    return result;
}

int Pattern::count(std::string_view text) const
{
    return int(all(text).size());
}

std::string Pattern::replace(std::string_view text, const std::string& with) const
{
    return std::regex_replace(std::string(text), compiled->expression, with);
}

} // namespace zevra::test
