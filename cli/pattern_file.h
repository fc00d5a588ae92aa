// --exclude-from FILE: a file of patterns, one a line, as a .gitignore holds them.
#pragma once

#include <string>
#include <vector>

namespace zd::cli {

// Appends the lines of the file to patterns (a "\r" before a line's end dropped; blank and
// comment lines are kept, the matcher skips them). False with the reason in error when the
// file cannot be read or is no regular file.
bool ReadPatternFile(const std::string& path, std::vector<std::string>& patterns,
                     std::string& error);

}  // namespace zd::cli
