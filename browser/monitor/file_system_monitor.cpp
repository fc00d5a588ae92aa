/*
 * Translates change filters into inotify masks, makes paths absolute and puts a thin front on the
 * monitor's core. A filter set becomes system flags first and inotify events second.
 * Registrations, removals and the active check go straight to the core, which the constructor
 * creates and the destructor shuts down. The read buffer size lives outside the core and is shared
 * by the whole process.
 */
#include "browser/monitor/file_system_monitor.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <memory>

#include "browser/monitor/monitor_core.h"

namespace zd {
namespace {

// Flags of TMonitorFilters as system flags and what inotify reports for them.
constexpr std::uint32_t kFileName = 0x1, kDirName = 0x2, kAttributes = 0x4, kSize = 0x8,
                        kLastWrite = 0x10, kLastAccess = 0x20, kCreation = 0x40, kSecurity = 0x100;

}  // namespace

// Only bit 7 moves: a set of mfFileName and mfSecurity is 0x81 and becomes 0x101.
std::uint32_t FiltersToNotifyFilter(TMonitorFilters filters) {
    return (filters & 0x7Fu) | ((filters & 0x80u) ? kSecurity : 0u);
}

// File and folder names share the same events, so either flag alone brings reports of both. No
// flags give an empty mask.
std::uint32_t NotifyFilterToMask(std::uint32_t notifyFilter) {
    std::uint32_t mask = 0;
    if (notifyFilter & (kFileName | kDirName))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (notifyFilter & (kSize | kLastWrite)) mask |= IN_MODIFY | IN_CLOSE_WRITE;
    // Linux keeps no settable creation time; setting times shows as an attribute change.
    if (notifyFilter & (kAttributes | kSecurity | kCreation)) mask |= IN_ATTRIB;
    if (notifyFilter & kLastAccess) mask |= IN_ACCESS;
    return mask;
}

std::string NormalizePath(const std::string& path) {
    std::string out = path;
    if (!out.starts_with('/')) {
        // With a null buffer getcwd allocates the result itself, so it must be released with free.
        // With the current folder /home, "a/" becomes "/home/a" and an empty path "/home".
        std::unique_ptr<char, decltype(&::free)> cwd(::getcwd(nullptr, 0), &::free);
        const std::string base = cwd ? cwd.get() : "/";
        out = out.empty() ? base : (base == "/" ? "/" : base + "/") + out;
    }
    // The size check keeps the root: "//" shrinks to "/", never to nothing.
    while (out.size() > 1 && out.ends_with('/'))
        out.pop_back();
    return out;
}

TFileSystemMonitor::TFileSystemMonitor(Post post, AddWatch addWatch) {
    BufferSize = 65536;
    if (!addWatch)
        addWatch = [](int fd, const char* p, std::uint32_t m) {
            return ::inotify_add_watch(fd, p, m);
        };
    core_ = std::make_shared<Core>(*this, std::move(post), std::move(addWatch));
}

TFileSystemMonitor::~TFileSystemMonitor() {
    // The core is shared, so letting go of this reference need not end it; it is told to stop.
    core_->Shutdown();
}

std::uint32_t TFileSystemMonitor::GetBufferSize() const {
    return BufferSize;
}

void TFileSystemMonitor::SetBufferSize(std::uint32_t value) {
    // A read into a buffer smaller than one event with the longest name fails.
    constexpr std::uint32_t kMin = sizeof(inotify_event) + NAME_MAX + 1;
    // On Linux the minimum is 16 + 255 + 1 = 272 bytes, so 100 is raised to 272 while 65536 stays.
    BufferSize = std::max(value, kMin);
}

bool TFileSystemMonitor::AddDirectory(const std::string& folder, bool watchSubtree,
                                      TMonitorChangeHandler handler, TMonitorFilters filters) {
    return core_->AddHandler(folder, watchSubtree, handler, filters, nullptr);
}

bool TFileSystemMonitor::AddFile(const std::string& file, TMonitorFilters filters,
                                 TMonitorChangeHandler handler) {
    // "/etc/hosts" gives "/etc", "/hosts" gives "/" where the cut alone would leave an empty path,
    // and "hosts" gives ".".
    const auto slash = file.rfind('/');
    const std::string folder =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    return core_->AddHandler(folder, false, handler, filters, &file);
}

bool TFileSystemMonitor::RemoveDirectory(const std::string& folder, TMonitorChangeHandler handler) {
    return core_->RemoveDirectory(folder, handler);
}

bool TFileSystemMonitor::RemoveFile(const std::string& file, TMonitorChangeHandler handler) {
    return core_->RemoveFile(file, handler);
}

bool TFileSystemMonitor::IsActive() const {
    return core_->IsActive();
}

}  // namespace zd
