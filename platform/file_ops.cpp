// The small operations on single paths: delete a file, move one aside, create folders, copy
// permission bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "platform/at_path.h"
#include "platform/fs_traits.h"
#include "platform/linux_filesystem.h"
#include "platform/posix_util.h"
#include "platform/xattr_copy.h"

namespace zd {
namespace {

// Creates one folder; an existing folder counts as made, and so does a symlink to one unless
// the path lies below a held folder. 0 or the errno.
int MakeFolder(const std::string& path) {
    const posix::AtPath at(path);
    if (::mkdirat(at.dir(), at.name(), 0777) == 0) return 0;
    const int err = at.Errno();
    struct stat st {};
    const int follow = at.Held() ? AT_SYMLINK_NOFOLLOW : 0;
    if (err == EEXIST && ::fstatat(at.dir(), at.name(), &st, follow) == 0 && S_ISDIR(st.st_mode))
        return 0;
    return err == EEXIST && at.Held() ? ENOTDIR : err;
}

// The extended attributes and ACLs of one folder given to another (see
// CopyExtendedAttributes); 0 or the errno. A folder the process may not read (only enter) has
// its mode copied alone.
int CopyFolderXattrs(const posix::AtPath& from, const posix::AtPath& to, mode_t& mode) {
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const posix::UniqueFd in(::openat(from.dir(), from.name(), kFlags));
    const posix::UniqueFd out(in ? ::openat(to.dir(), to.name(), kFlags) : -1);
    if (!out) return errno == EACCES ? 0 : errno;
    return CopyExtendedAttributes(in.get(), out.get(), true, mode);
}

}  // namespace

OpResult LinuxFileSystem::DeleteFile(const std::string& path) {
    int err = OnRemove(posix::LastComponent(path));
    const posix::AtPath at(path);
    if (!err && ::unlinkat(at.dir(), at.name(), 0) != 0) err = at.Errno();
    return err ? OpResult::Failure("unlink", err) : OpResult::Success();
}

OpResult LinuxFileSystem::MoveAside(const std::string& from, const std::string& to) {
    if (const int err = OnMoveAside(from)) return OpResult::Failure("rename", err);
    const std::string parent = posix::ParentOf(to);
    if (!parent.empty()) {
        if (OpResult made = CreateFolders(parent); !made.ok) return made;
    }
    const posix::AtPath source(from), target(to);
    int rc =
        ::renameat2(source.dir(), source.name(), target.dir(), target.name(), RENAME_NOREPLACE);
    // File systems that cannot promise not to replace: the name is checked first instead.
    if (rc != 0 && errno == EINVAL) {
        struct stat st {};
        if (::fstatat(target.dir(), target.name(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
        } else {
            rc = ::renameat(source.dir(), source.name(), target.dir(), target.name());
        }
    }
    if (rc != 0)
        return OpResult::Failure("rename", source.Unreached() ? source.Errno() : target.Errno());
    source.ForgetFolders();
    return OpResult::Success();
}

OpResult LinuxFileSystem::CreateFolders(const std::string& path) {
    const std::string_view wanted = posix::TrimTrailingSlashes(path);
    if (wanted.empty()) return OpResult::Failure("mkdir", ENOENT);
    // Go up until a folder can be made or exists, then make the rest on the way down.
    std::vector<std::size_t> missing;  // lengths of the prefixes still to make, deepest first
    std::string current(wanted);
    int err;
    while ((err = MakeFolder(current)) == ENOENT) {
        std::string parent = posix::ParentOf(current);
        if (parent.empty()) break;
        missing.push_back(current.size());
        current = std::move(parent);
    }
    for (auto it = missing.rbegin(); !err && it != missing.rend(); ++it)
        err = MakeFolder(std::string(wanted.substr(0, *it)));
    return err ? OpResult::Failure("mkdir", err) : OpResult::Success();
}

OpResult LinuxFileSystem::CopyAttributes(const std::string& from, const std::string& to) {
    struct stat src {
    }, dst{};
    const posix::AtPath source(from), target(to);
    if (::fstatat(source.dir(), source.name(), &src, AT_SYMLINK_NOFOLLOW) != 0 ||
        ::fstatat(target.dir(), target.name(), &dst, AT_SYMLINK_NOFOLLOW) != 0)
        return OpResult::Failure("stat", source.Unreached() ? source.Errno() : target.Errno());
    mode_t mode = src.st_mode & 07777;
    if (S_ISLNK(src.st_mode) || S_ISLNK(dst.st_mode)) return OpResult::Success();
    const bool folders = S_ISDIR(src.st_mode) && S_ISDIR(dst.st_mode);
    if (folders) {
        if (const int err = CopyFolderXattrs(source, target, mode))
            return OpResult::Failure("xattr", err);
    }
    // Not followed: a symlink that took the folder's place meanwhile is refused, not changed.
    if ((dst.st_mode & 07777) != mode &&
        ::fchmodat(target.dir(), target.name(), mode, AT_SYMLINK_NOFOLLOW) != 0 &&
        !posix::ModesNotKeptAt(target, errno))
        return OpResult::Failure("chmod", errno);
    if (folders &&
        (src.st_mtim.tv_sec != dst.st_mtim.tv_sec || src.st_mtim.tv_nsec != dst.st_mtim.tv_nsec)) {
        const timespec times[2] = {{0, UTIME_OMIT}, src.st_mtim};
        if (::utimensat(target.dir(), target.name(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return OpResult::Failure("utime", errno);
    }
    return OpResult::Success();
}

}  // namespace zd
