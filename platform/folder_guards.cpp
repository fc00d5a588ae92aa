/*
 * Resolves and guards folders with objects that undo their work when destroyed: OwnerWritable
 * restores the mode it changed, and FolderLock gives up its lock when the last shared_ptr to it
 * goes.
 */
#include "platform/folder_guards.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <utility>

#include "platform/at_path.h"
#include "platform/posix_util.h"

namespace zd {

using posix::UniqueFd;

std::optional<std::string> RealFolder(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return std::nullopt;
    std::string out(real);
    std::free(real);
    struct stat st {};
    if (::stat(out.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return out;
}

OwnerWritable::~OwnerWritable() {
    if (fd_) posix::ChmodThrough(fd_.get(), mode_);
}

int OwnerWritable::Open(const std::string& folder) {
    if (error_ >= 0) return error_;
    UniqueFd fd(posix::OpenAt(folder, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return error_ = errno;
    error_ = 0;
    if ((st.st_mode & (S_IWUSR | S_IXUSR)) == (S_IWUSR | S_IXUSR)) return 0;
    mode_ = st.st_mode & 07777;
    // Mode 0555 becomes 0755 here and 0555 again in the destructor. If the change fails, fd_ stays
    // empty, so nothing is restored later, and Open still returns 0.
    if (posix::ChmodThrough(fd.get(), mode_ | S_IWUSR | S_IXUSR) == 0) fd_ = std::move(fd);
    return 0;
}

FolderLock::FolderLock(int fd, std::string folder, bool made)
    : fd_(fd), folder_(std::move(folder)), made_(made) {}

FolderLock::~FolderLock() {
    // Done before the close, so the lock is still held; rmdir refuses a folder that has entries.
    if (made_) ::rmdir(folder_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

std::shared_ptr<FolderLock> LockFolder(const std::string& folder, bool made) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Only EWOULDBLOCK means another holder; after other flock errors the caller gets an object
    // without a lock.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return nullptr;
    }
    return std::make_shared<FolderLock>(fd, folder, made && fd >= 0);
}

}  // namespace zd
