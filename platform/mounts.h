// The mounted volumes, as /proc/self/mountinfo lists them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zd {

struct MountEntry {
    std::string mountPoint;  // octal escapes such as \040 decoded
    std::string fsType;
    std::string source;
};

// Undoes the \ooo escapes that mountinfo and fstab write for blanks, tabs, newlines and
// backslashes.
std::string UnescapeOctal(std::string_view field);
// One line of mountinfo; nothing when it is not one.
std::optional<MountEntry> ParseMountInfoLine(std::string_view line);
// Every mount of a mountinfo file, in its order (a later mount covers an earlier one on the
// same point).
std::vector<MountEntry> ReadMounts(const std::string& file = "/proc/self/mountinfo");
// The mount point among `mounts` that holds the absolute, symlink-free `path`: the longest one
// that is a whole-component prefix of it, the later one on a tie. Empty when none.
std::string MountPointFor(const std::vector<MountEntry>& mounts, std::string_view path);

}  // namespace zd
