// SPDX-License-Identifier: BSD-3-Clause
// What the programs that write parts of README.md share: reading and writing a whole file, and
// replacing the text between two marker lines, the part of the document a program owns.
#pragma once

#include <optional>
#include <string>

namespace zevra::markdown {

// The document with the text between the lines start and end replaced by text (the marker lines
// stay); nothing if either marker is missing or end comes first. Running it twice with the same
// text gives the same document.
std::optional<std::string> replaceSection(const std::string& document, const std::string& start,
                                          const std::string& end, const std::string& text);

// The text as one cell of a table: a pipe would end the cell.
std::string cell(const std::string& text);

std::optional<std::string> readFile(const std::string& path);
// program names the writer in messages on standard error.
bool writeFile(const char* program, const std::string& path, const std::string& contents);
// Replaces the section of the file at path; says on standard error why it could not.
bool updateSection(const char* program, const std::string& path, const std::string& start, const std::string& end,
                   const std::string& text);

} // namespace zevra::markdown
