/*
 * Strips a root off a path by whole components: with root "/mnt/a", "/mnt/a/b/c" gives "b/c" and
 * "/mnt/abc" gives nothing.
 */
#include "browser/node_path.h"

namespace zd {

std::optional<std::string_view> BelowRoot(std::string_view path, const std::string& root) {
    if (path == root) return std::string_view();
    // The empty prefix lets "/etc" match "/" at index 0, giving "etc".
    const std::string_view prefix = root == "/" ? std::string_view() : std::string_view(root);
    if (path.size() <= prefix.size() + 1 || !path.starts_with(prefix) || path[prefix.size()] != '/')
        return std::nullopt;
    return path.substr(prefix.size() + 1);
}

}  // namespace zd
