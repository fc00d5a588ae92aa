// Registration, the watches behind it and the delivery of notifications on the owner's thread.
#include "browser/monitor/monitor_core.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "browser/monitor/folder_entries.h"
#include "platform/posix_util.h"

namespace zd {

// The device and inode pair tells folders apart even when the path stays the same, so a folder
// deleted and made again under its old name no longer equals the id kept in its record. The stat
// can block on a mount that does not answer, which is why AddHandler calls this before it takes
// FSync.
std::optional<FolderId> IdOfFolder(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FolderId{st.st_dev, st.st_ino};
}

std::string JoinPath(const std::string& dir, const std::string& rel) {
    if (rel.empty()) return dir;
    return dir == "/" ? "/" + rel : dir + "/" + rel;
}

// One subtree handler is enough to make the whole record watch its subfolders; Deliver then keeps
// subfolder events from the handlers that did not ask for them.
bool MonitorInfo::WatchSubtree() const {
    return std::any_of(DirectoryHandlers.begin(), DirectoryHandlers.end(),
                       [](const DirectoryHandlerInfo& d) { return d.WatchSubtree; });
}

// Members are initialised in the order of their declaration, so inotify_ has to stay declared
// ahead of table_, which is built from it. A descriptor that could not be made stays negative and
// is noticed in AddHandler.
TFileSystemMonitor::Core::Core(IFileSystemMonitor& owner, Post post, AddWatch addWatch)
    : owner_(&owner),
      post_(std::move(post)),
      inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      stop_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      table_(inotify_, std::move(addWatch)) {}

TFileSystemMonitor::Core::~Core() {
    if (inotify_ >= 0) ::close(inotify_);
    if (stop_ >= 0) ::close(stop_);
}

void TFileSystemMonitor::Core::Shutdown() {
    {
        const std::lock_guard lock(FSync);
        // Set under the lock, so a delivery already running finishes first and a later one finds
        // the flag down and calls no handler.
        alive_ = false;
        if (FWorkerThread.joinable()) {
            const std::uint64_t one = 1;
            // Makes stop_ readable, which wakes the worker out of its poll at once instead of
            // after the idle wait.
            [[maybe_unused]] const auto n = ::write(stop_, &one, sizeof one);
        }
    }
    // Joined without the lock: the worker takes FSync to handle events, and holding it here would
    // leave both threads waiting for each other.
    if (FWorkerThread.joinable()) FWorkerThread.join();
    const std::lock_guard lock(FSync);
    while (!FMonitorList.empty())
        FreeRecord(FMonitorList.back()->id);
}

bool TFileSystemMonitor::Core::IsActive() const {
    return FWorkerThread.joinable() && !finished_;
}

void TFileSystemMonitor::Core::Start() {
    const std::lock_guard lock(FSync);
    if (FWorkerThread.joinable()) return;
    FWorkerThread = std::thread([this] { WorkerLoop(); });
    ::pthread_setname_np(FWorkerThread.native_handle(), "FileSysMonitor");
}

// The self bits are asked for whatever the filters say, because SelfEvent needs them to notice
// that the folder went away. IN_ONLYDIR makes the add fail if the path no longer leads to a
// folder, and IN_EXCL_UNLINK silences files that were deleted but are still open.
std::uint32_t TFileSystemMonitor::Core::Mask(const MonitorInfo& r) const {
    std::uint32_t mask = NotifyFilterToMask(r.NotifyFilter) | IN_DELETE_SELF | IN_MOVE_SELF |
                         IN_ONLYDIR | IN_EXCL_UNLINK;
    // A subtree needs to hear of new and vanished subfolders whatever the filters say.
    if (r.WatchSubtree()) mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    return mask;
}

bool TFileSystemMonitor::Core::AddHandler(const std::string& folder, bool subtree,
                                          TMonitorChangeHandler handler, TMonitorFilters filters,
                                          const std::string* file) {
    // The disk is looked at before the lock is taken, and the watch is then added through the
    // folder held open: a mount that no longer answers holds up this caller alone, never the
    // worker or the owner's notifications.
    const std::optional<FolderId> id = IdOfFolder(folder);
    // O_PATH needs no read permission on the folder itself. The path under /proc/self/fd leads to
    // the folder held open, even if its name is given to another one meanwhile.
    const posix::UniqueFd held(id ? ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1);
    if (!held) return false;
    const std::string heldPath = "/proc/self/fd/" + std::to_string(held.get());
    const std::lock_guard lock(FSync);
    // Without its descriptors (the per-user instance limit) the monitor watches nothing; the
    // program goes on without live refresh.
    if (inotify_ < 0 || stop_ < 0 || handler.Empty()) return false;
    const std::string dir = NormalizePath(folder);
    const std::uint32_t notify = FiltersToNotifyFilter(filters);
    const auto addTo = [&](MonitorInfo& r) {
        if (file)
            r.FileHandlers[NormalizePath(*file)].push_back(handler);
        else
            r.DirectoryHandlers.push_back({handler, subtree});
    };
    if (MonitorInfo* r = FindDirectory(dir)) {
        const bool wasSubtree = r->WatchSubtree();
        addTo(*r);
        // With 0x1 stored and 0x3 asked for, the union 0x3 differs from 0x1 and the kernel mask
        // must be renewed; with 0x3 stored and 0x1 asked for, nothing changes.
        const bool grew = (r->NotifyFilter | notify) != r->NotifyFilter;
        r->NotifyFilter |= notify;  // never narrowed while the folder is watched
        if (grew || wasSubtree != r->WatchSubtree()) Rewatch(*r, heldPath);
        return true;
    }
    auto record = std::make_unique<MonitorInfo>();
    // Ids count up and are not reused, so a late notification for a freed record cannot reach a
    // new record of the same folder.
    record->id = ++nextId_;
    record->Directory = dir;
    record->folder = id;
    record->NotifyFilter = notify;
    addTo(*record);
    record->wd = table_.Add(heldPath, Mask(*record), {record->id, ""});
    if (record->wd < 0) return false;  // the watch limit, an unreadable folder
    MonitorInfo& r = *FMonitorList.emplace_back(std::move(record));
    // Not announced: what the folder holds at registration is no change.
    if (r.WatchSubtree()) WatchSubfolders(r, "", false);
    if (!IsActive()) Start();
    return true;
}

bool TFileSystemMonitor::Core::RemoveDirectory(const std::string& folder,
                                               TMonitorChangeHandler handler) {
    const std::lock_guard lock(FSync);
    MonitorInfo* r = FindDirectory(NormalizePath(folder));
    if (!r) return false;
    auto& list = r->DirectoryHandlers;
    // Searched from the back, so of equal registrations the latest goes first, one for each call.
    const auto it = std::find_if(list.rbegin(), list.rend(), [&](const DirectoryHandlerInfo& d) {
        return d.Handler == handler;
    });
    if (it == list.rend()) return false;
    const bool wasSubtree = r->WatchSubtree();
    // The base of a reverse iterator lies one element further on: for a match at index 1,
    // it.base() is index 2 and std::next(it).base() is index 1, the element to erase.
    list.erase(std::next(it).base());
    if (r->Unused())
        FreeRecord(r->id);
    else if (wasSubtree != r->WatchSubtree())
        Rewatch(*r, r->Directory);
    return true;
}

bool TFileSystemMonitor::Core::RemoveFile(const std::string& file, TMonitorChangeHandler handler) {
    const std::lock_guard lock(FSync);
    const std::string key = NormalizePath(file);
    const auto slash = key.rfind('/');
    // The record is found through the file's parent: "/etc/hosts" leads to "/etc", and "/hosts",
    // whose slash is at 0, to "/".
    MonitorInfo* r = FindDirectory(slash == 0 ? "/" : key.substr(0, slash));
    if (!r) return false;
    const auto entry = r->FileHandlers.find(key);
    if (entry == r->FileHandlers.end()) return false;
    auto& handlers = entry->second;
    const auto it = std::find(handlers.begin(), handlers.end(), handler);
    if (it == handlers.end()) return false;
    handlers.erase(it);
    if (handlers.empty()) r->FileHandlers.erase(entry);
    if (r->Unused()) FreeRecord(r->id);
    return true;
}

// Renews the record's watches after its mask or subtree state changed. Known subfolders get the
// new mask first; the walk at the end then picks up those not yet in the map. When the last
// subtree handler has gone, the subfolder watches are released instead.
void TFileSystemMonitor::Core::Rewatch(MonitorInfo& r, const std::string& reachedAs) {
    table_.Add(reachedAs, Mask(r), {r.id, ""});
    if (!r.WatchSubtree()) return UnwatchUnder(r, "");
    for (const auto& [rel, wd] : r.subfolders)
        table_.Add(JoinPath(r.Directory, rel), Mask(r) | IN_DONT_FOLLOW, {r.id, rel});
    WatchSubfolders(r, "", false);
}

void TFileSystemMonitor::Core::WatchSubfolders(MonitorInfo& r, const std::string& rel,
                                               bool announce) {
    const std::string path = JoinPath(r.Directory, rel);
    if (!rel.empty() && !r.subfolders.contains(rel)) {
        // The watch comes before the listing, so an entry made in between is seen by one or the
        // other, and possibly by both. IN_DONT_FOLLOW together with IN_ONLYDIR refuses a symlink,
        // which keeps links from leading the walk in circles.
        const int wd = table_.Add(path, Mask(r) | IN_DONT_FOLLOW, {r.id, rel});
        // Without a watch this branch is skipped, and nothing below it is walked or announced.
        if (wd < 0) return;
        r.subfolders[rel] = wd;
    }
    // What a new subfolder already holds was made before its watch: announce it.
    ForEachEntry(path, [&](const char* name, bool isFolder) {
        const std::string sub = rel.empty() ? name : rel + "/" + name;
        if (announce) LaunchHandlers(r, JoinPath(r.Directory, sub), TFileChangeType::fcAdded, true);
        if (isFolder) WatchSubfolders(r, sub, announce);
        return true;
    });
}

// Empty rel releases all subfolders. Otherwise "docs" takes "docs" and "docs/a" but leaves
// "docs2", since the character after the prefix must be a slash.
void TFileSystemMonitor::Core::UnwatchUnder(MonitorInfo& r, const std::string& rel) {
    for (auto it = r.subfolders.begin(); it != r.subfolders.end();) {
        const std::string& sub = it->first;
        if (rel.empty() || sub == rel || (sub.starts_with(rel) && sub[rel.size()] == '/')) {
            // Released before the erase, because sub refers to the key inside the map node.
            table_.Release(it->second, {r.id, sub});
            it = r.subfolders.erase(it);
        } else {
            ++it;
        }
    }
}

// The pointer is good while FSync is held and until FreeRecord erases the record, so code that
// outlives the lock keeps the id instead.
MonitorInfo* TFileSystemMonitor::Core::Find(std::uint64_t id) {
    for (const auto& r : FMonitorList)
        if (r->id == id) return r.get();
    return nullptr;
}

MonitorInfo* TFileSystemMonitor::Core::FindDirectory(const std::string& dir) {
    // Byte for byte: "Docs" and "docs" are two folders here.
    for (const auto& r : FMonitorList)
        if (r->Directory == dir) return r.get();
    return nullptr;
}

// Destroys the record, so references to it are dead afterwards. An unknown id is ignored.
void TFileSystemMonitor::Core::FreeRecord(std::uint64_t id) {
    const auto it = std::find_if(FMonitorList.begin(), FMonitorList.end(),
                                 [id](const auto& r) { return r->id == id; });
    if (it == FMonitorList.end()) return;
    UnwatchUnder(**it, "");
    table_.Release((*it)->wd, {id, ""});
    FMonitorList.erase(it);
}

void TFileSystemMonitor::Core::LaunchHandlers(const MonitorInfo& r, const std::string& path,
                                              TFileChangeType kind, bool inSubfolder) {
    // Carries the id and not the record, which may be freed before the owner's thread gets to
    // this.
    post_([weak = weak_from_this(), id = r.id, path, kind, inSubfolder] {
        if (const auto core = weak.lock()) core->Deliver(id, path, kind, inSubfolder);
    });
}

void TFileSystemMonitor::Core::Deliver(std::uint64_t id, const std::string& path,
                                       TFileChangeType kind, bool inSubfolder) {
    // Held while the handlers run; the mutex is recursive, so a handler can register or remove
    // from within its call.
    const std::lock_guard lock(FSync);
    const MonitorInfo* r = alive_ ? Find(id) : nullptr;
    if (!r) return;
    // Copies: a handler may register or remove handlers of this folder.
    const auto directory = r->DirectoryHandlers;
    // File handlers are keyed by full normalised path, so they hear only of an exact match.
    const auto file = r->FileHandlers.find(path);
    const auto files =
        file == r->FileHandlers.end() ? std::vector<TMonitorChangeHandler>{} : file->second;
    for (const DirectoryHandlerInfo& d : directory)
        if (d.WatchSubtree || !inSubfolder) d.Handler.method(d.Handler.object, *owner_, path, kind);
    if (kind == TFileChangeType::fcRescan) return;  // folder handlers only
    for (const TMonitorChangeHandler& h : files)
        h.method(h.object, *owner_, path, kind);
}

void TFileSystemMonitor::Core::MonitoredDirectoryRemoved(const MonitorInfo& r) {
    // The handlers are copied into the notification because the callers free the record right
    // after this; a lookup by id, as in Deliver, would find nothing. Folder handlers are told the
    // folder's path, file handlers the path of their own file.
    post_([weak = weak_from_this(), path = r.Directory, directory = r.DirectoryHandlers,
           files = r.FileHandlers] {
        const auto core = weak.lock();
        if (!core) return;
        const std::lock_guard lock(core->FSync);
        if (!core->alive_) return;
        for (const DirectoryHandlerInfo& d : directory)
            d.Handler.method(d.Handler.object, *core->owner_, path, TFileChangeType::fcRemoved);
        for (const auto& [key, handlers] : files)
            for (const TMonitorChangeHandler& h : handlers)
                h.method(h.object, *core->owner_, key, TFileChangeType::fcRemoved);
    });
}

}  // namespace zd
