// JSON strings for file paths, which are bytes and need not be valid UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace zd::cli {

// The text as a quoted JSON string. Valid UTF-8 passes unchanged (quotes and control
// characters escaped as JSON wants). So that any byte string survives the trip, the decoded
// text stands for the original bytes by one rule: a backslash of the original is doubled, and
// a byte that is not part of valid UTF-8 becomes the four characters \xNN (lowercase hex).
std::string JsonString(std::string_view bytes);

}  // namespace zd::cli
