/*
 * Decides whether a destination copy still lies on the drive it was last mirrored to, and keeps
 * that knowledge in a tab-separated state file. Check first looks for an fstab mount point above
 * the copy with nothing mounted there, then compares the drive now holding the copy with the
 * remembered one. Remember and Forget change the table through Update, which locks, reloads, edits
 * and replaces the file. Mounts and state are read afresh on each call, so nothing is cached
 * between calls.
 */
#include "platform/drive_memory.h"

#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/posix_util.h"
#include "platform/progdir.h"

namespace zd {
namespace {

// Every component must exist for this to succeed, which is why MountOfPath tries parents in turn.
std::optional<std::string> RealPath(const std::string& path) {
    char buf[PATH_MAX];
    if (!::realpath(path.c_str(), buf)) return std::nullopt;
    return std::string(buf);
}

bool Covers(std::string_view mountPoint, std::string_view path) {
    // The root needs its own case because it already ends in a slash. Elsewhere the match must end
    // at a component border: /mnt/usb covers /mnt/usb/a but not /mnt/usb2.
    if (mountPoint == "/") return path.starts_with('/');
    return path.starts_with(mountPoint) &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// The UUID link of /dev/disk/by-uuid that leads to `device`; empty when there is none (no
// udev, a network or virtual file system).
std::string UuidOf(const std::string& device) {
    const auto real = RealPath(device);
    if (!real) return {};
    std::error_code ec;
    // Both sides are resolved before comparing, as the links here and the device name itself may
    // be symlinks. With the error code, a missing folder gives an empty loop instead of an
    // exception.
    for (const auto& link : std::filesystem::directory_iterator("/dev/disk/by-uuid", ec))
        if (RealPath(link.path().string()) == real) return link.path().filename().string();
    return {};
}

// Whether a folder holds nothing; a folder that cannot be read (an automount whose device is
// absent) counts as empty.
bool EmptyOrMissing(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return true;
    bool empty = true;
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// The state file's fields are separated by tabs and its records by newlines: both, and the
// backslash, are written as the octal escapes the mount tables use.
std::string Escape(std::string_view field) {
    std::string out;
    for (const char c : field) {
        if (c == '\\' || c == '\t' || c == '\n') {
            const auto u = static_cast<unsigned char>(c);
            out += '\\';
            // Three octal digits, highest first: a tab is 9, giving 0, 1, 1 and so \011; a
            // backslash is 92, giving \134.
            out += static_cast<char>('0' + (u >> 6));
            out += static_cast<char>('0' + ((u >> 3) & 7));
            out += static_cast<char>('0' + (u & 7));
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::optional<MountEntry> MountOfPath(const std::string& path,
                                      const std::vector<MountEntry>& mounts) {
    std::string real;
    // A copy that does not exist yet is judged by the closest parent that resolves, since it would
    // be created on that parent's mount.
    posix::OnNearestExisting(path, [&](const std::string& p) {
        const auto r = RealPath(p);
        if (r) real = *r;
        return r.has_value();
    });
    if (real.empty()) return std::nullopt;
    const MountEntry* best = nullptr;
    // The longest covering mount point wins. On equal length the later entry wins, because a later
    // mount on the same folder hides the earlier one.
    for (const MountEntry& m : mounts)
        if (Covers(m.mountPoint, real) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    if (!best) return std::nullopt;
    return *best;
}

DriveId DriveOfMount(const MountEntry& mount) {
    // Device names can change with the order in which drives are plugged in, so a UUID is
    // preferred. The prefix keeps it apart from a plain source.
    if (mount.source.starts_with("/dev/"))
        if (std::string uuid = UuidOf(mount.source); !uuid.empty())
            return {mount.fsType, "UUID=" + uuid};
    return {mount.fsType, mount.source};
}

std::vector<std::string> FstabMountPoints(const std::string& file) {
    std::vector<std::string> points;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string source, point, type;
        if (!(fields >> source >> point >> type) || source.starts_with('#')) continue;
        if (type == "swap" || !point.starts_with('/')) continue;
        // Unescaping comes after the split into fields: /mnt/my\040disk would otherwise break at
        // its space. Trailing slashes go so that the result can equal a mount point from the mount
        // table.
        points.push_back(std::string(posix::TrimTrailingSlashes(UnescapeOctal(point))));
    }
    return points;
}

std::string DefaultDriveMemoryFile() {
    return StateHome() + "/ZelvoDumaris/drives";
}

DriveMemory::DriveMemory(std::string stateFile, std::string fstab, std::string mountInfo)
    : stateFile_(std::move(stateFile)),
      fstab_(std::move(fstab)),
      mountInfo_(std::move(mountInfo)) {}

std::string DriveMemory::UnmountedParent(const std::string& copy) const {
    std::string point;
    // Picks the deepest fstab mount point above the copy. The root is left out, as it is mounted
    // whenever the program runs.
    for (const std::string& p : FstabMountPoints(fstab_))
        if (p != "/" && Covers(p, copy) && p.size() > point.size()) point = p;
    if (point.empty()) return {};
    // Looking into the folder first mounts an automounted drive that is there.
    const bool empty = EmptyOrMissing(point);
    // An autofs entry is only the automounter's placeholder, so it does not prove that the drive
    // is there.
    for (const MountEntry& m : ReadMounts(mountInfo_))
        if (m.mountPoint == point && m.fsType != "autofs") return {};
    // A folder with contents but no mount is not reported as missing; only an empty or unreadable
    // one is.
    return empty ? point : std::string();
}

DriveVerdict DriveMemory::Check(const std::string& copy, std::string& where) {
    where = UnmountedParent(copy);
    // This comes before acceptNewDrives is looked at, so accepting new drives never lets a run
    // write beneath an absent mount.
    if (!where.empty()) return DriveVerdict::NotMounted;
    const Table table = Load();
    const auto known = table.find(copy);
    if (known == table.end() || acceptNewDrives) return DriveVerdict::FirstSeen;
    const auto mount = MountOfPath(copy, ReadMounts(mountInfo_));
    if (mount && DriveOfMount(*mount) == known->second) return DriveVerdict::Known;
    where = mount ? mount->mountPoint : std::string();
    return DriveVerdict::Other;
}

void DriveMemory::Remember(const std::string& copy) {
    const auto mount = MountOfPath(copy, ReadMounts(mountInfo_));
    if (!mount) return;
    // Worked out before Update, so the lock is not held during the device lookup.
    const DriveId id = DriveOfMount(*mount);
    Update([&](Table& table) { table[copy] = id; });
}

void DriveMemory::Forget(const std::string& copy) {
    Update([&](Table& table) { table.erase(copy); });
}

DriveMemory::Table DriveMemory::Load() const {
    Table table;
    std::ifstream in(stateFile_);
    for (std::string line; std::getline(in, line);) {
        const auto tab1 = line.find('\t');
        const auto tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        // A line with fewer than two tabs is skipped. A missing file reads as an empty table,
        // which makes every copy first seen.
        if (tab2 == std::string::npos) continue;
        table[UnescapeOctal(std::string_view(line).substr(0, tab1))] = {
            UnescapeOctal(std::string_view(line).substr(tab1 + 1, tab2 - tab1 - 1)),
            UnescapeOctal(std::string_view(line).substr(tab2 + 1))};
    }
    return table;
}

template <typename Change>
void DriveMemory::Update(Change change) {
    const std::string folder = posix::ParentOf(stateFile_);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The lock is a separate file because the rename below replaces the state file: a lock on that
    // would stay with the old one. Without the lock nothing is changed.
    const posix::UniqueFd lock(
        ::open((stateFile_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock || ::flock(lock.get(), LOCK_EX) != 0) return;
    // Loaded under the lock, so a change another process has just written is kept.
    Table table = Load();
    change(table);
    // A new file renamed over the old: a crash leaves the old table or the new one whole.
    const std::string temp = stateFile_ + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        for (const auto& [path, id] : table)
            out << Escape(path) << '\t' << Escape(id.fsType) << '\t' << Escape(id.source) << '\n';
        out.flush();
        // A failed write leaves the old table in place. The block also closes the stream before
        // the rename.
        if (!out) return;
    }
    std::filesystem::rename(temp, stateFile_, ec);
}

}  // namespace zd
