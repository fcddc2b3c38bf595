// SPDX-License-Identifier: BSD-3-Clause
// The brand-string normaliser on any 48 characters (the input, cut or padded with zeros).
//
// What must hold for every brand string:
// - the model name fits the 48 characters and everything after it is zero;
// - it has no leading, trailing or doubled spaces, no space beside a '-' that joins two words,
//   and none of the characters that the first pass turns into spaces or that open a bracket;
// - it is made of characters of the brand string: the rules remove, move and join, and never
//   invent a character;
// - normalising it again never makes it longer, and leaves it exactly as it is when none of its
//   words is one that a rule acts on (a keyword, a lone capital, a run of zeros, a trailing "tm"
//   or a leading "AMD-"). Where such a word remains, a second pass may legitimately take it away:
//   "Dual CPU Core" keeps "Dual Core" the first time, because "CPU" stood between the two, and
//   loses it the second.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "cpu/processor_name.h"
#include "tests/fuzz/fuzz_input.h"

namespace {

using zevra::brandStringLength;

// The words the keyword rules compare with, whatever their condition.
constexpr std::string_view keywords[] = {
    "w/",        "CPU",       "AMD",       "VIA",        "IDT",        "MMX",        "APU",
    "Dual",      "Core",      "Intel",     "Cyrix",      "model",      "Mobile",     "family",
    "Genuine",   "unknown",   "QuadCore",  "Six-Core",   "Graphics",   "Enhanced",   "Processor",
    "processor", "Transmeta", "Dual-Core", "Quad-Core",  "Eight-Core", "extensions", "Triple-Core"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isCapital(char c) { return c >= 'A' && c <= 'Z'; }

bool someRuleActsOn(std::string_view word)
{
    for (std::string_view keyword : keywords)
        if (word == keyword)
            return true;
    if (word.size() == 1 && isCapital(word[0]))
        return true;
    if (word.find_first_not_of('0') == std::string_view::npos)
        return true;
    const std::size_t n = word.size();
    if (n > 2 && (isDigit(word[n - 3]) || isCapital(word[n - 3])) && word.substr(n - 2) == "tm")
        return true;
    return n > 4 && word.substr(0, 4) == "AMD-";
}

bool anyRuleActsOn(std::string_view name)
{
    for (std::size_t start = 0; start < name.size();) {
        const std::size_t end = std::min(name.find(' ', start), name.size());
        if (someRuleActsOn(name.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

// Whether every character of name occurs in brand at least as often (spaces apart).
bool madeOfCharactersOf(std::string_view name, const char* brand)
{
    std::size_t available[256] = {};
    for (std::size_t i = 0; i < brandStringLength; ++i)
        ++available[static_cast<unsigned char>(brand[i])];
    for (char c : name)
        if (c != ' ' && available[static_cast<unsigned char>(c)]-- == 0)
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    char brand[brandStringLength] = {};
    std::memcpy(brand, data, std::min(size, brandStringLength));
    char name[brandStringLength];
    std::memcpy(name, brand, brandStringLength);

    const std::size_t n = zevra::normaliseBrandString(name);
    ZEVRA_REQUIRE(n <= brandStringLength);
    for (std::size_t i = n; i < brandStringLength; ++i)
        ZEVRA_REQUIRE(name[i] == 0);

    const std::string_view model(name, n);
    if (n > 0)
        ZEVRA_REQUIRE(model.front() != ' ' && model.back() != ' ');
    ZEVRA_REQUIRE(model.find("  ") == std::string_view::npos);
    ZEVRA_REQUIRE(model.find(" -") == std::string_view::npos && model.find("- ") == std::string_view::npos);
    ZEVRA_REQUIRE(model.find_first_of(std::string_view("\0\t@(", 4)) == std::string_view::npos);
    ZEVRA_REQUIRE(madeOfCharactersOf(model, brand));

    char again[brandStringLength];
    std::memcpy(again, name, brandStringLength);
    const std::size_t m = zevra::normaliseBrandString(again);
    ZEVRA_REQUIRE(m <= n);
    if (!anyRuleActsOn(model))
        ZEVRA_REQUIRE(m == n && std::memcmp(again, name, brandStringLength) == 0);
    return 0;
}
