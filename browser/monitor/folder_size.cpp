/*
 * Walks a folder tree depth first through open descriptors, adding sizes to a shared atomic total
 * that another thread can read meanwhile; what fails to open or stat is skipped silently.
 */
#include "browser/monitor/folder_size.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace zd {
namespace {

// The folder open as `fd` (taken over and closed), on the device `dev`.
void MeasureOpen(int fd, dev_t dev, FolderSizeProgress& progress) {
    DIR* dir = ::fdopendir(fd);
    // On failure the descriptor is still ours to close; on success closedir closes it with the
    // stream.
    if (!dir) {
        ::close(fd);
        return;
    }
    while (const dirent* e = ::readdir(dir)) {
        if (progress.stop) break;
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st {};
        // Links are not followed, so one adds its own length and cannot lead the walk into a loop.
        if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            progress.bytes += st.st_size;
            continue;
        }
        // Only folders get here: a dot file was already counted above.
        if (e->d_name[0] == '.' || st.st_dev != dev) continue;
        const int child =
            ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child >= 0) MeasureOpen(child, dev, progress);
    }
    ::closedir(dir);
}

}  // namespace

void MeasureFolder(const std::string& folder, FolderSizeProgress& progress) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) return;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return;
    }
    MeasureOpen(fd, st.st_dev, progress);
}

}  // namespace zd
