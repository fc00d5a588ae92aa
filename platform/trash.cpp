// Moving to the trash through GIO, which keeps to the freedesktop.org rules: the home trash on
// the home's volume, the volume's own trash elsewhere, never a copy across volumes.
#include <gio/gio.h>

#include <cerrno>

#include "platform/linux_filesystem.h"
#include "platform/posix_util.h"

namespace zd {
namespace {

int ErrnoOf(const GError* error) {
    if (error->domain != G_IO_ERROR) return EIO;
    switch (error->code) {
        case G_IO_ERROR_NOT_FOUND:
            return ENOENT;
        case G_IO_ERROR_NOT_SUPPORTED:
            return ENOTSUP;
        case G_IO_ERROR_PERMISSION_DENIED:
            return EACCES;
        case G_IO_ERROR_NO_SPACE:
            return ENOSPC;
        default:
            return EIO;
    }
}

}  // namespace

OpResult LinuxFileSystem::MoveToTrash(const std::string& path) {
    if (path.empty()) return OpResult::Failure("trash", ENOENT);
    if (const int err = OnRemove(posix::LastComponent(posix::TrimTrailingSlashes(path))))
        return OpResult::Failure("trash", err);
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const bool ok = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (ok) return OpResult::Success();
    OpResult result = OpResult::Failure("trash", ErrnoOf(error), error->message);
    g_error_free(error);
    return result;
}

}  // namespace zd
