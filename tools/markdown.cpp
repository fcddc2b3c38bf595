// SPDX-License-Identifier: BSD-3-Clause
#include "tools/markdown.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace zevra::markdown {

// Edits a document as one string in memory: the file is read whole, the text between two markers
// is exchanged, and the result is written back whole. A failed read or a missing marker ends the
// update before the file is opened for writing, so its contents stay as they were. Failure travels
// up as an empty optional or false.
std::optional<std::string> replaceSection(const std::string& document, const std::string& start,
                                          const std::string& end, const std::string& text)
{
    const std::size_t from = document.find(start);
    if (from == std::string::npos)
        return std::nullopt;
    // The search for end begins behind start, so an earlier occurrence of end is not taken for the
    // closing marker.
    const std::size_t body = from + start.size(), to = document.find(end, body);
    if (to == std::string::npos)
        return std::nullopt;
    // Puts text on lines of its own, whether or not it brings a final newline.
    std::string section = "\n" + text;
    if (!text.empty() && text.back() != '\n')
        section += "\n";
    return document.substr(0, body) + section + document.substr(to);
}

std::string cell(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
        escaped += c == '|' ? std::string("\\|") : std::string(1, c);
    return escaped;
}

std::optional<std::string> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return contents;
}

bool writeFile(const char* program, const std::string& path, const std::string& contents)
{
    std::ofstream file(path, std::ios::binary);
    file << contents;
    // Closing writes out what is still buffered, so the one test below covers a failed open, write
    // or flush.
    file.close();
    if (!file) {
        std::fprintf(stderr, "%s: cannot write %s\n", program, path.c_str());
        return false;
    }
    return true;
}

bool updateSection(const char* program, const std::string& path, const std::string& start, const std::string& end,
                   const std::string& text)
{
    const std::optional<std::string> document = readFile(path);
    if (!document) {
        std::fprintf(stderr, "%s: cannot read %s\n", program, path.c_str());
        return false;
    }
    const std::optional<std::string> updated = replaceSection(*document, start, end, text);
    if (!updated) {
        std::fprintf(stderr, "%s: %s has no lines %s and %s\n", program, path.c_str(), start.c_str(), end.c_str());
        return false;
    }
    return writeFile(program, path, *updated);
}

} // namespace zevra::markdown
