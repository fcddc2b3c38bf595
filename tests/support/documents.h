// SPDX-License-Identifier: BSD-3-Clause
// The text of the files the tests hold to what they say (include/zevra.h, the documents in docs/),
// and the same text with its line breaks undone, so that words a line break may split can be
// found whole.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace zevra::test {

inline std::string fileText(const char* path)
{
    std::ifstream file(path);
    EXPECT_TRUE(file) << "cannot read " << path;
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The text with every run of spaces and line breaks, and the " * " that starts a C comment's next
// line, as one space.
inline std::string flowed(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            while (i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '*'))
                ++i;
            if (out.empty() || out.back() != ' ')
                out += ' ';
        } else if (!(text[i] == ' ' && !out.empty() && out.back() == ' ')) {
            out += text[i];
        }
    }
    return out;
}

} // namespace zevra::test
