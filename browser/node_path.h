// Paths below a pane's roots. A root node keeps its volume's full path; every other node keeps
// its folder's name. Both are bytes, exactly as the file system gave them, so a name that is
// not valid UTF-8 still addresses its folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zd {

// The path below a root: "" for the root itself; nothing when `path` lies outside it.
std::optional<std::string_view> BelowRoot(std::string_view path, const std::string& root);

}  // namespace zd
