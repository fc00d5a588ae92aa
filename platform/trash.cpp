// Moving to the trash as the freedesktop.org trash rules lay it out: the home trash for what lies
// on the home trash's volume, the volume's own trash ($topdir/.Trash/$uid when .Trash is a real
// sticky folder, else $topdir/.Trash-$uid) elsewhere, an info file made first and never a copy
// across volumes. The item is moved with one rename from the folder descriptor it was reached
// through, so what lands in the trash is exactly the entry that was listed, even when a folder
// above it is swapped meanwhile.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>

#include "platform/at_path.h"
#include "platform/linux_filesystem.h"
#include "platform/mounts.h"
#include "platform/posix_util.h"

namespace zd {
namespace {

using posix::UniqueFd;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
constexpr int kNameAttempts = 1000;

// File systems that live in memory or describe the system: a trash there would vanish or make
// no sense, so items there are not deleted at all.
bool WithoutTrash(std::string_view fsType) {
    for (const std::string_view t :
         {"tmpfs", "ramfs", "devtmpfs", "proc", "sysfs", "devpts", "cgroup", "cgroup2", "debugfs",
          "tracefs", "securityfs", "pstore", "bpf", "configfs", "mqueue", "hugetlbfs"})
        if (fsType == t) return true;
    return false;
}

// One trash: its files/ and info/ folders, and the folder paths in its info files are relative
// to (empty for the home trash, whose paths are absolute).
struct Trash {
    UniqueFd files;
    UniqueFd info;
    std::string topdir;
};

// Opens (making it 0700 when missing) the folder name below parentFd, never through a symlink,
// and only when it is a folder of ours.
UniqueFd OwnFolder(int parentFd, const char* name) {
    if (::mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST) return {};
    UniqueFd fd(::openat(parentFd, name, kFolderFlags));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return {};
    if (st.st_uid != ::geteuid()) {
        errno = EPERM;
        return {};
    }
    return fd;
}

// files/ and info/ of a trash folder.
bool OpenParts(UniqueFd trashFolder, Trash& t) {
    if (!trashFolder) return false;
    t.files = OwnFolder(trashFolder.get(), "files");
    t.info = t.files ? OwnFolder(trashFolder.get(), "info") : UniqueFd();
    return t.files && t.info;
}

std::string DataHome() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/share";
}

// The home trash, when it lies on the device dev (made when missing and its folder is there).
bool HomeTrash(dev_t dev, Trash& t) {
    const std::string data = DataHome();
    if (data.size() < 2) return false;
    struct stat st {};
    if (::stat(data.c_str(), &st) != 0) {
        // A home without its data folder yet: made when the home is on that device.
        std::error_code ec;
        const char* home = std::getenv("HOME");
        if (!home || ::stat(home, &st) != 0 || st.st_dev != dev ||
            !std::filesystem::create_directories(data, ec) || ::stat(data.c_str(), &st) != 0)
            return false;
    }
    if (st.st_dev != dev) return false;
    UniqueFd dataFd(::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dataFd && OpenParts(OwnFolder(dataFd.get(), "Trash"), t);
}

// The trash of the volume that holds item (on device dev); errno set when there is none.
bool VolumeTrash(const std::string& item, dev_t dev, Trash& t, std::string& why) {
    std::string top;
    std::string fsType;
    const auto mounts = ReadMounts();
    const std::string real = [&] {
        std::unique_ptr<char, decltype(&std::free)> r(
            ::realpath(posix::ParentOf(item).c_str(), nullptr), &std::free);
        return r ? std::string(r.get()) : std::string();
    }();
    top = MountPointFor(mounts, real);
    for (const MountEntry& m : mounts)
        if (m.mountPoint == top) fsType = m.fsType;
    UniqueFd topFd(top.empty() ? -1 : ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!topFd || ::fstat(topFd.get(), &st) != 0 || st.st_dev != dev || WithoutTrash(fsType)) {
        why = "the volume has no trash" + (fsType.empty() ? "" : " (" + fsType + ")");
        errno = ENOTSUP;
        return false;
    }
    t.topdir = top == "/" ? "" : top;
    const std::string uid = std::to_string(::geteuid());
    struct stat shared {};
    if (::fstatat(topFd.get(), ".Trash", &shared, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
        UniqueFd sharedFd(::openat(topFd.get(), ".Trash", kFolderFlags));
        if (sharedFd && OpenParts(OwnFolder(sharedFd.get(), uid.c_str()), t)) return true;
    }
    if (OpenParts(OwnFolder(topFd.get(), (".Trash-" + uid).c_str()), t)) return true;
    why = "the volume's trash cannot be made";
    return false;
}

// Percent-encodes a path for the info file; '/' and unreserved bytes stay.
std::string EscapePath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

std::string InfoText(const Trash& t, const std::string& item) {
    std::string path = item;
    if (!t.topdir.empty() && item.starts_with(t.topdir + "/"))
        path = item.substr(t.topdir.size() + 1);
    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%S", &local);
    return "[Trash Info]\nPath=" + EscapePath(path) + "\nDeletionDate=" + date + "\n";
}

bool WriteAll(int fd, const std::string& text) {
    for (std::size_t put = 0; put < text.size();) {
        const ssize_t n = ::write(fd, text.data() + put, text.size() - put);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        put += static_cast<std::size_t>(n);
    }
    return true;
}

// Renames without replacing: a name taken in files/ without its info file stays as it is.
int RenameNoReplace(int fromDir, const char* from, int toDir, const char* to) {
    if (::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat st {};
    if (::fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
    return ::renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}

// Writes the info file, then moves the entry name of folder fromDir into the trash under the
// first free name.
OpResult MoveInto(const Trash& t, int fromDir, const char* name, const std::string& item) {
    const std::string base(posix::LastComponent(item));
    const std::string text = InfoText(t, item);
    for (int n = 1; n <= kNameAttempts; ++n) {
        const std::string trashName = n == 1 ? base : base + "." + std::to_string(n);
        const std::string infoName = trashName + ".trashinfo";
        UniqueFd info(::openat(t.info.get(), infoName.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!info && errno == EEXIST) continue;
        if (!info || !WriteAll(info.get(), text) || info.Close() != 0) {
            const int err = errno;
            ::unlinkat(t.info.get(), infoName.c_str(), 0);
            return OpResult::Failure("trash", err);
        }
        const int err = RenameNoReplace(fromDir, name, t.files.get(), trashName.c_str());
        if (err == 0) return OpResult::Success();
        ::unlinkat(t.info.get(), infoName.c_str(), 0);
        if (err != EEXIST && err != ENOTEMPTY) return OpResult::Failure("trash", err);
    }
    return OpResult::Failure("trash", EEXIST);
}

}  // namespace

OpResult LinuxFileSystem::MoveToTrash(const std::string& path) {
    const std::string item(posix::TrimTrailingSlashes(path));
    if (item.empty() || item[0] != '/') return OpResult::Failure("trash", ENOENT);
    if (const int err = OnRemove(posix::LastComponent(item)))
        return OpResult::Failure("trash", err);
    const posix::AtPath at(item);
    if (std::string_view(at.name()) == ".") return OpResult::Failure("trash", EBUSY);
    struct stat st {};
    if (::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return OpResult::Failure("trash", at.Errno());
    Trash trash;
    std::string why;
    if (!HomeTrash(st.st_dev, trash) && !VolumeTrash(item, st.st_dev, trash, why))
        return why.empty() ? OpResult::Failure("trash", errno)
                           : OpResult::Failure("trash", errno, why);
    const OpResult r = MoveInto(trash, at.dir(), at.name(), item);
    if (r.ok && S_ISDIR(st.st_mode)) at.ForgetFolders();
    return r;
}

}  // namespace zd
