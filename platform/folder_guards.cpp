#include "platform/folder_guards.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/posix_util.h"

namespace zd {

namespace {

using posix::UniqueFd;

// The same check one component at a time, for kernels without openat2 and for paths longer
// than the kernel takes whole.
int WalkWithoutSymlinks(const std::string& folder) {
    UniqueFd fd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    for (std::size_t i = 0; fd && i < folder.size();) {
        const std::size_t slash = std::min(folder.find('/', i), folder.size());
        const std::string part = folder.substr(i, slash - i);
        i = slash + 1;
        if (part.empty() || part == ".") continue;
        UniqueFd next(
            ::openat(fd.get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!next) {
            const int err = errno;
            struct stat st {};
            const bool link = err == ENOTDIR &&
                              ::fstatat(fd.get(), part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                              S_ISLNK(st.st_mode);
            return link ? ELOOP : err;
        }
        fd = std::move(next);
    }
    return fd ? 0 : errno;
}

}  // namespace

std::optional<std::string> RealFolder(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string out(real);
    std::free(real);
    struct stat st {};
    if (::stat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return out;
}

int SymlinkOnTheWay(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return ENOENT;
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, folder.c_str(), &how, sizeof how);
    if (fd >= 0) {
        ::close(static_cast<int>(fd));
        return 0;
    }
    if (errno == ENOSYS || errno == ENAMETOOLONG) return WalkWithoutSymlinks(folder);
    return errno;
}

OwnerWritable::~OwnerWritable() {
    if (!changed_) return;
    const posix::AtPath at(folder_);
    ::fchmodat(at.dir(), at.name(), mode_, 0);
}

void OwnerWritable::Open(const std::string& folder) {
    if (!folder_.empty()) return;
    folder_ = folder;
    const posix::AtPath at(folder);
    struct stat st {};
    if (::fstatat(at.dir(), at.name(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode))
        return;
    if ((st.st_mode & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR)) return;
    mode_ = st.st_mode & 07777;
    changed_ = ::fchmodat(at.dir(), at.name(), mode_ | S_IWUSR | S_IXUSR, 0) == 0;
}

FolderLock::FolderLock(int fd, std::string folder, bool made)
    : fd_(fd), folder_(std::move(folder)), made_(made) {}

FolderLock::~FolderLock() {
    if (made_) ::rmdir(folder_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<FolderLock> LockFolder(const std::string& folder, bool made) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<FolderLock>(fd, folder, made && fd >= 0);
}

}  // namespace zd
