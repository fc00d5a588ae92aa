#include "browser/monitor/folder_entries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace zd {
namespace {

struct DirCloser {
    void operator()(DIR* d) const { ::closedir(d); }
};

enum class EntryKind { Other, Folder, FolderLink };

// The type comes from the entry unless the file system leaves it unknown; a symlink is followed
// to see whether it leads to a folder. An automount point is examined without being mounted.
EntryKind KindOf(int dirFd, const char* name, unsigned char type) {
    struct stat st {};
    if (type == DT_UNKNOWN) {
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
            return EntryKind::Other;
        type = S_ISDIR(st.st_mode) ? DT_DIR : (S_ISLNK(st.st_mode) ? DT_LNK : DT_REG);
    }
    if (type == DT_DIR) return EntryKind::Folder;
    if (type != DT_LNK) return EntryKind::Other;
    const bool toFolder = ::fstatat(dirFd, name, &st, AT_NO_AUTOMOUNT) == 0 && S_ISDIR(st.st_mode);
    return toFolder ? EntryKind::FolderLink : EntryKind::Other;
}

// Opens a folder for reading, following a symlink to it; null with errno set when it fails.
std::unique_ptr<DIR, DirCloser> OpenFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        const int error = errno;
        ::close(fd);
        errno = error;
    }
    return std::unique_ptr<DIR, DirCloser>(dir);
}

bool IsDots(const char* name) {
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

}  // namespace

bool ForEachEntry(const std::string& path,
                  const std::function<bool(const char* name, bool isFolder)>& fn) {
    // Follows a symlink: the path itself may be a symlinked home or volume.
    const auto dir = OpenFolder(path);
    if (!dir) return false;
    while (const dirent* e = ::readdir(dir.get())) {
        if (IsDots(e->d_name)) continue;
        if (!fn(e->d_name, KindOf(::dirfd(dir.get()), e->d_name, e->d_type) == EntryKind::Folder))
            break;
    }
    return true;
}

int ReadFolder(const std::string& path, std::vector<ListedEntry>& out,
               const std::atomic<bool>& stop, const std::function<void()>& read) {
    const auto dir = OpenFolder(path);
    if (!dir) return errno;
    errno = 0;
    while (const dirent* e = ::readdir(dir.get())) {
        if (stop) break;
        if (IsDots(e->d_name)) continue;
        const EntryKind kind = KindOf(::dirfd(dir.get()), e->d_name, e->d_type);
        if (kind != EntryKind::Other) {
            out.push_back({.name = e->d_name, .link = kind == EntryKind::FolderLink});
            if (read) read();
        }
        errno = 0;
    }
    return errno;  // a read that broke off midway (an I/O error, a server gone)
}

std::size_t SubfolderCount(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_nlink <= 2) return 0;
    return static_cast<std::size_t>(st.st_nlink - 2);
}

void Probe(const std::string& path, ListedEntry& entry) {
    entry.subfolders = Subfolders::None;
    entry.error = 0;
    const auto dir = OpenFolder(path);
    if (!dir) {
        entry.error = errno;
        return;
    }
    while (const dirent* e = ::readdir(dir.get())) {
        if (IsDots(e->d_name)) continue;
        const bool hidden = e->d_name[0] == '.';
        // A hidden folder can change nothing once one is known.
        if (hidden && entry.subfolders == Subfolders::HiddenOnly) continue;
        if (KindOf(::dirfd(dir.get()), e->d_name, e->d_type) == EntryKind::Other) continue;
        entry.subfolders = hidden ? Subfolders::HiddenOnly : Subfolders::Shown;
        if (!hidden) return;
    }
}

std::optional<ListedEntry> ReadEntry(const std::string& path, const std::string& name) {
    // An empty folder path: `name` is a full path (a volume's root).
    const int fd = ::open(path.empty() ? "/" : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const EntryKind kind = KindOf(fd, name.c_str(), DT_UNKNOWN);
    ::close(fd);
    if (kind == EntryKind::Other) return std::nullopt;
    return ListedEntry{.name = name, .link = kind == EntryKind::FolderLink};
}

}  // namespace zd
