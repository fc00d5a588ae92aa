// Listing a folder and examining one path: lstat semantics throughout, nothing followed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/at_path.h"
#include "platform/linux_filesystem.h"
#include "platform/posix_util.h"

namespace zd {
namespace {

FileInfo InfoOf(const struct stat& st) {
    FileInfo info;
    if (S_ISREG(st.st_mode)) {
        info.kind = EntryKind::File;
    } else if (S_ISDIR(st.st_mode)) {
        info.kind = EntryKind::Folder;
    } else if (S_ISLNK(st.st_mode)) {
        info.kind = EntryKind::Symlink;
    }
    if (info.kind == EntryKind::File || info.kind == EntryKind::Symlink) info.size = st.st_size;
    info.mtime = st.st_mtim.tv_sec;
    info.dev = st.st_dev;
    return info;
}

// A guess at the number of entries from the folder's own size, so that the vector is
// allocated once for most folders (ext4 and tmpfs spend roughly 20-30 bytes per entry). ext4
// folders never shrink, so the guess is capped: a folder that once held a million files
// should not cost a million entries of memory now.
std::size_t EntryCountGuess(int dirFd) {
    struct stat st {};
    if (::fstat(dirFd, &st) != 0 || st.st_size <= 0) return 16;
    return std::clamp<std::size_t>(static_cast<std::size_t>(st.st_size) / 24, 16, 1 << 16);
}

bool IsDotOrDotDot(const char* n) {
    return n[0] == '.' && (!n[1] || (n[1] == '.' && !n[2]));
}

}  // namespace

DirListing LinuxFileSystem::ListFolder(const std::string& folder) {
    DirListing out;
    const int fd = posix::OpenAt(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = fd < 0 ? nullptr : ::fdopendir(fd);
    if (!dir) {
        out.error = errno;
        if (fd >= 0) ::close(fd);
        return out;
    }
    out.entries.reserve(EntryCountGuess(fd));
    struct stat st {};
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e) {
            out.error = errno;
            break;
        }
        if (IsDotOrDotDot(e->d_name)) continue;
        if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) continue;  // removed since readdir saw it
            out.error = errno;
            break;
        }
        DirEntry& entry = out.entries.emplace_back();
        static_cast<FileInfo&>(entry) = InfoOf(st);
        entry.name = e->d_name;
        entry.hidden = e->d_name[0] == '.';
    }
    ::closedir(dir);
    // A half-read folder must not pass for a whole one: whoever mirrors it would delete the rest.
    if (out.error) out.entries = {};
    return out;
}

std::optional<FileInfo> LinuxFileSystem::Stat(const std::string& path) {
    struct stat st {};
    const posix::AtPath at(path);
    if (::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return InfoOf(st);
}

}  // namespace zd
