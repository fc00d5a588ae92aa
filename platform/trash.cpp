// Moving to the trash through GIO, which keeps to the freedesktop.org rules: the home trash on
// the home's volume, the volume's own trash elsewhere, never a copy across volumes.
//
// GIO is loaded when the trash is first used, not at start-up: loading it with GLib and the
// libraries it pulls in costs a few MB of every process, and most runs never use the trash.
#include <dlfcn.h>
#include <gio/gio.h>

#include <cerrno>
#include <type_traits>

#include "platform/linux_filesystem.h"
#include "platform/posix_util.h"

namespace zd {
namespace {

// The few GIO calls the trash needs, found once in the runtime library.
struct Gio {
    decltype(&g_file_new_for_path) newForPath = nullptr;
    decltype(&g_file_trash) trash = nullptr;
    decltype(&g_object_unref) unref = nullptr;
    decltype(&g_error_free) freeError = nullptr;
    decltype(&g_io_error_quark) ioErrorQuark = nullptr;

    bool Loaded() const { return newForPath && trash && unref && freeError && ioErrorQuark; }
};

// Never unloaded: GLib cannot be unloaded safely once started.
const Gio& LoadGio() {
    static const Gio gio = [] {
        Gio g;
        void* lib = ::dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) return g;
        const auto find = [lib](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(::dlsym(lib, name));
        };
        find(g.newForPath, "g_file_new_for_path");
        find(g.trash, "g_file_trash");
        find(g.unref, "g_object_unref");
        find(g.freeError, "g_error_free");
        find(g.ioErrorQuark, "g_io_error_quark");
        return g;
    }();
    return gio;
}

int ErrnoOf(const Gio& gio, const GError* error) {
    if (error->domain != gio.ioErrorQuark()) return EIO;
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
    const Gio& gio = LoadGio();
    if (!gio.Loaded())
        return OpResult::Failure("trash", ENOTSUP, "GIO (libgio-2.0.so.0) could not be loaded");
    GFile* file = gio.newForPath(path.c_str());
    GError* error = nullptr;
    const bool ok = gio.trash(file, nullptr, &error);
    gio.unref(file);
    if (ok) return OpResult::Success();
    OpResult result = OpResult::Failure("trash", ErrnoOf(gio, error), error->message);
    gio.freeError(error);
    return result;
}

}  // namespace zd
