// JSON strings in zelvo-sync's output.
#pragma once

#include <string>
#include <string_view>

#include "core/json_string.h"

namespace zd::cli {

// The text as a quoted JSON string. So that any byte string survives the trip, the decoded
// text stands for the original bytes by one rule: a backslash of the original is doubled, and
// a byte that is not part of valid UTF-8 becomes the four characters \xNN (lowercase hex).
inline std::string JsonString(std::string_view bytes) {
    return zd::JsonString(bytes, StrayBytes::HexText);
}

}  // namespace zd::cli
