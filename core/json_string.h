// JSON strings for texts that are bytes (paths, file names) and need not be valid UTF-8. Valid
// UTF-8 passes unchanged; quotes, backslashes and control characters are escaped as JSON wants.
// A byte that is not part of valid UTF-8 is written one of two ways.
#pragma once

#include <string>
#include <string_view>

namespace zd {

enum class StrayBytes {
    // As the lone surrogate \udcNN, which no valid text holds and our own reader turns back
    // into the byte (the history journal).
    Surrogate,
    // As the four characters \xNN of the decoded text, with every backslash of the original
    // doubled, so that the decoded text stands for the bytes by one rule and any JSON reader
    // takes it (zelvo-sync's JSON output).
    HexText,
};

// The text as a quoted JSON string.
std::string JsonString(std::string_view bytes, StrayBytes stray);

}  // namespace zd
