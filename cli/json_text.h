// JSON strings for file paths, which are bytes and need not be valid UTF-8.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zd::cli {

// Length of the valid UTF-8 sequence at the start of s (not empty), or 0 when there is none
// (overlong forms, surrogates and values past U+10FFFF are not valid).
std::size_t Utf8SequenceLength(std::string_view s);

// The text as a quoted JSON string. Valid UTF-8 passes unchanged (quotes and control
// characters escaped as JSON wants). So that any byte string survives the trip, the decoded
// text stands for the original bytes by one rule: a backslash of the original is doubled, and
// a byte that is not part of valid UTF-8 becomes the four characters \xNN (lowercase hex).
std::string JsonString(std::string_view bytes);

}  // namespace zd::cli
