// Free space and the mount point of a path, taken from its nearest existing part.
#include <sys/statvfs.h>

#include <cstdlib>
#include <memory>

#include "platform/linux_filesystem.h"
#include "platform/mounts.h"
#include "platform/posix_util.h"

namespace zd {

std::int64_t LinuxFileSystem::FreeSpace(const std::string& path) {
    if (!path.starts_with('/')) return -1;
    struct statvfs vfs {};
    const bool found = posix::OnNearestExisting(
        path, [&](const std::string& p) { return ::statvfs(p.c_str(), &vfs) == 0; });
    if (!found) return -1;
    // Some FUSE drivers (fusefat) give no sizes at all: the drive is there, its space unknown;
    // a full one fails the copy that fills it.
    if (vfs.f_blocks == 0) return INT64_MAX;
    return static_cast<std::int64_t>(vfs.f_bavail * vfs.f_frsize);
}

std::string LinuxFileSystem::MountPointOf(const std::string& path) {
    if (!path.starts_with('/')) return {};
    std::string real;
    const bool found = posix::OnNearestExisting(path, [&](const std::string& p) {
        const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(p.c_str(), nullptr),
                                                                   &std::free);
        if (resolved) real = resolved.get();
        return resolved != nullptr;
    });
    return found ? MountPointFor(ReadMounts(), real) : std::string();
}

}  // namespace zd
