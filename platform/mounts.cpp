/*
 * Parses mountinfo text into mount entries and finds the mount that holds a path. ReadMounts
 * passes each line to ParseMountInfoLine and drops those that do not parse; MountPointFor then
 * searches that list, whose order matters on a tie. Fields are split at blanks first and unescaped
 * afterwards, so a blank inside a mount point cannot split it.
 */
#include "platform/mounts.h"

#include <fstream>

namespace zd {
namespace {

// The next blank-separated field of `rest`, which moves past it.
std::string_view NextField(std::string_view& rest) {
    const auto start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return rest = {};
    rest.remove_prefix(start);
    // For the last field find gives npos, which min cuts down to the remaining length.
    const auto end = std::min(rest.find(' '), rest.size());
    const std::string_view field = rest.substr(0, end);
    rest.remove_prefix(end);
    return field;
}

bool Covers(std::string_view mountPoint, std::string_view path) {
    if (mountPoint == "/") return !path.empty() && path[0] == '/';
    // "/mnt/usb" covers "/mnt/usb" and "/mnt/usb/a" but not "/mnt/usb2", where the next character
    // is not a slash.
    return path.starts_with(mountPoint) &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

}  // namespace

std::string UnescapeOctal(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](std::size_t k) {
            return k < field.size() && field[k] >= '0' && field[k] <= '7';
        };
        // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank; a backslash without three octal digits
        // after it is kept as it stands.
        if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            const int value =
                (field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0');
            out += static_cast<char>(value);
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

std::optional<MountEntry> ParseMountInfoLine(std::string_view line) {
    // id parent major:minor root mount-point options [optional fields...] - type source ...
    std::string_view rest = line;
    std::string_view fields[5];
    for (auto& f : fields)
        f = NextField(rest);
    if (fields[4].empty()) return std::nullopt;
    MountEntry entry;
    entry.mountPoint = UnescapeOctal(fields[4]);
    // The number of optional fields varies, so they are skipped up to the lone "-"; an empty field
    // means the line ended without one.
    for (std::string_view f = NextField(rest); f != "-"; f = NextField(rest))
        if (f.empty()) return std::nullopt;
    entry.fsType = UnescapeOctal(NextField(rest));
    entry.source = UnescapeOctal(NextField(rest));
    if (entry.fsType.empty()) return std::nullopt;
    return entry;
}

std::vector<MountEntry> ReadMounts(const std::string& file) {
    std::vector<MountEntry> mounts;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (auto entry = ParseMountInfoLine(line)) mounts.push_back(std::move(*entry));
    return mounts;
}

std::string MountPointFor(const std::vector<MountEntry>& mounts, std::string_view path) {
    const MountEntry* best = nullptr;
    for (const MountEntry& m : mounts)
        if (Covers(m.mountPoint, path) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    return best ? best->mountPoint : std::string();
}

}  // namespace zd
