// The worker: waits on the inotify descriptor and the stop signal, decodes events, pairs the
// two halves of a rename and queues what it found to the owner's thread.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "browser/monitor/monitor_core.h"

namespace zd {
namespace {

constexpr int kIdleMs = 5000;    // a quiet spell after which vanished folders are looked for
constexpr int kMoveWaitMs = 10;  // how long the first half of a rename waits for its second
constexpr std::uint32_t kGone = IN_DELETE_SELF | IN_UNMOUNT | IN_IGNORED;
constexpr std::uint32_t kSelf = kGone | IN_MOVE_SELF;

TFileChangeType KindOf(std::uint32_t mask) {
    if (mask & (IN_CREATE | IN_MOVED_TO)) return TFileChangeType::fcAdded;
    if (mask & (IN_DELETE | IN_MOVED_FROM)) return TFileChangeType::fcRemoved;
    return TFileChangeType::fcModified;
}

// Whether a folder's filters ask for an event: name changes by the kind of entry.
bool Wants(std::uint32_t notifyFilter, std::uint32_t mask) {
    if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
        return (notifyFilter & ((mask & IN_ISDIR) ? 0x2u : 0x1u)) != 0;
    return (NotifyFilterToMask(notifyFilter) & mask) != 0;
}

std::string RelOf(const WatchUser& u, const std::string& name) {
    return u.rel.empty() ? name : u.rel + "/" + name;
}

}  // namespace

void TFileSystemMonitor::Core::WorkerLoop() {
    std::vector<char> buffer;
    std::optional<InotifyEvent> pendingFrom;
    for (;;) {
        pollfd fds[2] = {{inotify_, POLLIN, 0}, {stop_, POLLIN, 0}};
        const int n = ::poll(fds, 2, pendingFrom ? kMoveWaitMs : kIdleMs);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || fds[1].revents) break;
        if (n == 0 && !pendingFrom) {
            IdleCheck();
            continue;
        }
        const std::lock_guard lock(FSync);
        if (n == 0) {
            FlushMove(pendingFrom);
            continue;
        }
        buffer.resize(std::max<std::size_t>(BufferSize, sizeof(inotify_event) + NAME_MAX + 1));
        const ssize_t length = ::read(inotify_, buffer.data(), buffer.size());
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            inotify_event raw;
            std::memcpy(&raw, buffer.data() + at, sizeof raw);
            const char* name = buffer.data() + at + sizeof raw;
            HandleEvent({raw.wd, raw.mask, raw.cookie, std::string(name, ::strnlen(name, raw.len))},
                        pendingFrom);
            at += static_cast<ssize_t>(sizeof raw + raw.len);
        }
    }
    finished_ = true;
}

void TFileSystemMonitor::Core::HandleEvent(const InotifyEvent& ev,
                                           std::optional<InotifyEvent>& pendingFrom) {
    if (ev.mask & IN_Q_OVERFLOW) {
        FlushMove(pendingFrom);
        return Overflow();
    }
    if (pendingFrom && (ev.mask & IN_MOVED_TO) && ev.cookie == pendingFrom->cookie) {
        Renamed(*pendingFrom, ev);
        pendingFrom.reset();
        return;
    }
    FlushMove(pendingFrom);
    if (ev.mask & IN_MOVED_FROM) {
        pendingFrom = ev;  // its other half usually follows at once, or in the next read
    } else if (ev.mask & kSelf) {
        SelfEvent(ev);
    } else if (!ev.name.empty()) {
        Changed(ev, KindOf(ev.mask));
    }
}

// The first half of a rename whose second half never came: the entry left the folder.
void TFileSystemMonitor::Core::FlushMove(std::optional<InotifyEvent>& pendingFrom) {
    if (!pendingFrom) return;
    Changed(*pendingFrom, TFileChangeType::fcRemoved);
    pendingFrom.reset();
}

void TFileSystemMonitor::Core::Changed(const InotifyEvent& ev, TFileChangeType kind) {
    for (const WatchUser& u : table_.Users(ev.wd))
        if (MonitorInfo* r = Find(u.record)) ChangedFor(*r, RelOf(u, ev.name), ev.mask, kind);
}

void TFileSystemMonitor::Core::ChangedFor(MonitorInfo& r, const std::string& rel,
                                          std::uint32_t mask, TFileChangeType kind) {
    if (Wants(r.NotifyFilter, mask))
        LaunchHandlers(r, JoinPath(r.Directory, rel), kind, rel.find('/') != std::string::npos);
    if (!(mask & IN_ISDIR) || !r.WatchSubtree()) return;
    if (kind == TFileChangeType::fcAdded) WatchSubfolders(r, rel, true);
    if (kind == TFileChangeType::fcRemoved) UnwatchUnder(r, rel);
}

// Both halves of a rename: a folder that saw both hears old then new; one that saw only one
// half hears of a removal or an addition.
void TFileSystemMonitor::Core::Renamed(const InotifyEvent& from, const InotifyEvent& to) {
    const auto fromUsers = table_.Users(from.wd);
    auto toUsers = table_.Users(to.wd);
    for (const WatchUser& u : fromUsers) {
        MonitorInfo* r = Find(u.record);
        if (!r) continue;
        const auto other = std::find_if(toUsers.begin(), toUsers.end(),
                                        [&](const WatchUser& t) { return t.record == u.record; });
        if (other == toUsers.end()) {
            ChangedFor(*r, RelOf(u, from.name), from.mask, TFileChangeType::fcRemoved);
            continue;
        }
        const std::string oldRel = RelOf(u, from.name), newRel = RelOf(*other, to.name);
        toUsers.erase(other);
        if (Wants(r->NotifyFilter, from.mask)) {
            LaunchHandlers(*r, JoinPath(r->Directory, oldRel), TFileChangeType::fcRenamedOld,
                           oldRel.find('/') != std::string::npos);
            LaunchHandlers(*r, JoinPath(r->Directory, newRel), TFileChangeType::fcRenamedNew,
                           newRel.find('/') != std::string::npos);
        }
        if ((from.mask & IN_ISDIR) && r->WatchSubtree()) {
            UnwatchUnder(*r, oldRel);
            WatchSubfolders(*r, newRel, false);
        }
    }
    for (const WatchUser& u : toUsers)
        if (MonitorInfo* r = Find(u.record))
            ChangedFor(*r, RelOf(u, to.name), to.mask, TFileChangeType::fcAdded);
}

// The watched folder (or a subfolder of a subtree) itself was deleted, moved or unmounted.
void TFileSystemMonitor::Core::SelfEvent(const InotifyEvent& ev) {
    for (const WatchUser& u : table_.Users(ev.wd)) {
        MonitorInfo* r = Find(u.record);
        if (!r) continue;
        const std::string path = JoinPath(r->Directory, u.rel);
        const auto id = IdOfFolder(path);
        if (u.rel.empty() && ((ev.mask & kGone) || id != r->folder)) {
            MonitoredDirectoryRemoved(*r);
            FreeRecord(r->id);
        } else if (!u.rel.empty() && ((ev.mask & kGone) || !id)) {
            UnwatchUnder(*r, u.rel);
        }
    }
}

// Events were lost: every folder keeps its watch, subtrees pick up subfolders they missed,
// and every handler learns that its folder must be read again.
void TFileSystemMonitor::Core::Overflow() {
    IdleCheck();
    for (const auto& r : FMonitorList) {
        if (r->WatchSubtree()) WatchSubfolders(*r, "", false);
        LaunchHandlers(*r, r->Directory, TFileChangeType::fcRescan, false);
    }
}

// The folders are looked at without the lock held (unless the caller holds it): a mount that
// no longer answers holds up this worker alone, never the owner's notifications.
void TFileSystemMonitor::Core::IdleCheck() {
    struct Watched {
        std::uint64_t id;
        std::string directory;
        std::optional<FolderId> folder;
    };
    std::vector<Watched> watched;
    {
        const std::lock_guard lock(FSync);
        for (const auto& r : FMonitorList)
            watched.push_back({r->id, r->Directory, r->folder});
    }
    std::vector<std::uint64_t> gone;
    for (const Watched& w : watched)
        if (IdOfFolder(w.directory) != w.folder) gone.push_back(w.id);
    const std::lock_guard lock(FSync);
    for (const std::uint64_t id : gone) {
        if (MonitorInfo* r = Find(id)) {
            MonitoredDirectoryRemoved(*r);
            FreeRecord(id);
        }
    }
}

}  // namespace zd
