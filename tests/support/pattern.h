// SPDX-License-Identifier: BSD-3-Clause
// Regular expressions (ECMAScript, as std::regex takes them) for the tests that read what nm,
// objdump and readelf print, or the public header. <regex> is heavy to compile: it is included
// and instantiated once, in pattern.cpp, and these are the few questions the tests ask of it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zevra::test {

class Pattern {
public:
    // The groups of a match; group 0 is the whole match.
    using Groups = std::vector<std::string>;

    explicit Pattern(const std::string& expression);
    ~Pattern();
    Pattern(const Pattern&) = delete;
    Pattern& operator=(const Pattern&) = delete;

    // Whether the text contains a match.
    bool found(std::string_view text) const;
    // The first match in the text, if any.
    std::optional<Groups> search(std::string_view text) const;
    // A match of the whole text, if it is one.
    std::optional<Groups> match(std::string_view text) const;
    // Every match in the text, in order, without overlaps.
    std::vector<Groups> all(std::string_view text) const;
    // How many matches all() gives.
    int count(std::string_view text) const;
    // The text with every match replaced (with $1 and the like for the groups).
    std::string replace(std::string_view text, const std::string& with) const;

private:
    struct Compiled;
    std::unique_ptr<Compiled> compiled;
};

} // namespace zevra::test
