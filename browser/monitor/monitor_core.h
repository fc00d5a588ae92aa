// The inside of TFileSystemMonitor: the watched folders, the inotify descriptor and the worker
// thread. Shared with the notifications in flight, which hold it weakly: a notification that
// arrives after the monitor was destroyed finds nothing and is dropped.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "browser/monitor/file_system_monitor.h"
#include "browser/monitor/watch_table.h"

namespace zd {

struct DirectoryHandlerInfo {
    TMonitorChangeHandler Handler;
    bool WatchSubtree = false;
};

struct FolderId {
    dev_t dev = 0;
    ino_t ino = 0;
    bool operator==(const FolderId&) const = default;
};

// One watched folder.
struct MonitorInfo {
    std::uint64_t id = 0;
    std::string Directory;  // normalised
    std::optional<FolderId> folder;
    int wd = -1;  // stands for the folder's handle: no descriptor is kept open
    std::uint32_t NotifyFilter = 0;
    std::vector<DirectoryHandlerInfo> DirectoryHandlers;
    std::map<std::string, std::vector<TMonitorChangeHandler>> FileHandlers;
    std::map<std::string, int> subfolders;  // watched subfolders (relative) while WatchSubtree

    bool WatchSubtree() const;
    bool Unused() const { return DirectoryHandlers.empty() && FileHandlers.empty(); }
};

// The folder's identity; nothing when the path is not a folder (symlinks followed).
std::optional<FolderId> IdOfFolder(const std::string& path);
// dir + "/" + rel, without doubling the root's "/"; dir alone when rel is empty.
std::string JoinPath(const std::string& dir, const std::string& rel);

struct InotifyEvent {
    int wd = -1;
    std::uint32_t mask = 0;
    std::uint32_t cookie = 0;
    std::string name;
};

class TFileSystemMonitor::Core : public std::enable_shared_from_this<Core> {
  public:
    Core(IFileSystemMonitor& owner, Post post, AddWatch addWatch);
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    bool AddHandler(const std::string& folder, bool subtree, TMonitorChangeHandler handler,
                    TMonitorFilters filters, const std::string* file);
    bool RemoveDirectory(const std::string& folder, TMonitorChangeHandler handler);
    bool RemoveFile(const std::string& file, TMonitorChangeHandler handler);
    bool IsActive() const;
    // Ends the worker and frees every record; later notifications are dropped.
    void Shutdown();

  private:
    void Start();
    void WorkerLoop();
    void HandleEvent(const InotifyEvent& ev, std::optional<InotifyEvent>& pendingFrom);
    void FlushMove(std::optional<InotifyEvent>& pendingFrom);
    void Changed(const InotifyEvent& ev, TFileChangeType kind);
    void ChangedFor(MonitorInfo& r, const std::string& rel, std::uint32_t mask,
                    TFileChangeType kind);
    void Renamed(const InotifyEvent& from, const InotifyEvent& to);
    void SelfEvent(const InotifyEvent& ev);
    void Overflow();
    void IdleCheck();

    void LaunchHandlers(const MonitorInfo& r, const std::string& path, TFileChangeType kind,
                        bool inSubfolder);
    void Deliver(std::uint64_t id, const std::string& path, TFileChangeType kind, bool inSubfolder);
    void MonitoredDirectoryRemoved(const MonitorInfo& r);
    void FreeRecord(std::uint64_t id);

    std::uint32_t Mask(const MonitorInfo& r) const;
    // `reachedAs`: the folder's path, or a path to a descriptor of it held open.
    void Rewatch(MonitorInfo& r, const std::string& reachedAs);
    void WatchSubfolders(MonitorInfo& r, const std::string& rel, bool announce);
    void UnwatchUnder(MonitorInfo& r, const std::string& rel);
    MonitorInfo* Find(std::uint64_t id);
    MonitorInfo* FindDirectory(const std::string& dir);

    IFileSystemMonitor* owner_;
    Post post_;
    int inotify_ = -1;
    int stop_ = -1;  // eventfd: the worker's stop signal
    std::recursive_mutex FSync;
    WatchTable table_;
    std::vector<std::unique_ptr<MonitorInfo>> FMonitorList;
    std::uint64_t nextId_ = 0;
    std::thread FWorkerThread;
    std::atomic<bool> finished_{false};
    bool alive_ = true;
};

}  // namespace zd
