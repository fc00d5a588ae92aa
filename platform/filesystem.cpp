/*
 * Builds the OpResult values for failed and cancelled operations and hands out the process's
 * FileSystem: Fs() returns the replacement set through SetFs, or else one LinuxFileSystem made on
 * first use.
 */
#include "platform/filesystem.h"

#include <atomic>
#include <cerrno>
#include <system_error>
#include <utility>

#include "platform/linux_filesystem.h"

namespace zd {

OpResult OpResult::Failure(std::string_view operation, int error) {
    return Failure(operation, error, std::generic_category().message(error));
}

OpResult OpResult::Failure(std::string_view operation, int error, std::string text) {
    OpResult r;
    r.ok = false;
    r.error = error;
    r.text = std::move(text);
    r.operation = operation;
    return r;
}

OpResult OpResult::Cancelled() {
    OpResult r = Failure("copy", ECANCELED);
    r.cancelled = true;
    return r;
}

namespace {
std::atomic<FileSystem*> g_replacement{nullptr};
}  // namespace

FileSystem& Fs() {
    if (FileSystem* fs = g_replacement.load(std::memory_order_acquire)) return *fs;
    static LinuxFileSystem real;
    return real;
}

// Returns the previous replacement so that a caller can put it back; null makes Fs() use the real
// one again. The pointer is not owned.
FileSystem* SetFs(FileSystem* fs) {
    return g_replacement.exchange(fs, std::memory_order_acq_rel);
}

}  // namespace zd
