#include "browser/monitor/lister_workers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace zd {
namespace {

// What an open folder's watch reports: names come and go, attributes change (an entry made
// unreadable). Its entries' watches report only folders coming and going: a burst of files in
// one of them never has it probed again and again.
constexpr TMonitorFilters kFolderFilters = Filters({mfFileName, mfDirName, mfAttributes});
constexpr TMonitorFilters kEntryFilters = Filters({mfDirName});
// Entries of one folder watched for their own subfolders; beyond it their expand buttons
// follow only new listings. Keeps a folder of 100,000 subfolders within the watch limit.
constexpr std::size_t kEntryWatchLimit = 2000;
// Probes reach the owner in batches, at least this often while a big folder is probed.
constexpr std::size_t kProbeBatch = 512;
constexpr auto kProbeFlush = std::chrono::milliseconds(100);
// Enough that one dead mount does not hold every listing up.
constexpr int kWorkerCount = 3;
// How long the lister waits, when it goes, for workers to finish what they are reading.
constexpr auto kStopWait = std::chrono::seconds(2);

struct Job {
    bool list = false;  // list the folder; else read the entry `name` of it
    std::string folder, name;
    auto operator<=>(const Job&) const = default;
};

}  // namespace

bool NameLess(const NameOrder& order, const std::string& a, const std::string& b) {
    if (order.less(a, b)) return true;
    if (order.less(b, a)) return false;
    return a < b;
}

namespace {

void Sort(const NameOrder& order, std::vector<ListedEntry>& entries) {
    if (!order.rank) {
        std::sort(entries.begin(), entries.end(), [&](const ListedEntry& a, const ListedEntry& b) {
            return NameLess(order, a.name, b.name);
        });
        return;
    }
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const ListedEntry& e : entries)
        names.push_back(e.name);
    std::vector<ListedEntry> sorted;
    sorted.reserve(entries.size());
    for (const std::size_t i : order.rank(names))
        sorted.push_back(std::move(entries[i]));
    entries = std::move(sorted);
}

}  // namespace

struct FolderLister::Workers::State {
    State(TFileSystemMonitor::Post owner, NameOrder names, Results told, std::weak_ptr<int> token)
        : post(std::move(owner)),
          alive(std::move(token)),
          order(std::move(names)),
          results(std::move(told)),
          handler(TMonitorChangeHandler::Bind<State, &State::OnChange>(this)),
          monitor([this](std::function<void()> fn) { Post(std::move(fn)); }) {}

    // Runs fn on the owner's thread unless the lister is gone by then.
    void Post(std::function<void()> fn) {
        const std::lock_guard lock(postMutex);
        if (post)
            post([alive = alive, fn = std::move(fn)] {
                if (alive.lock()) fn();
            });
    }
    void OnChange(IFileSystemMonitor&, const std::string& path, TFileChangeType change) {
        // Delivered with the monitor's lock held: the lister's answer runs later, without it.
        Post([this, path, change] { results.changed(path, change); });
    }
    void Enqueue(Job job) {
        const std::lock_guard lock(mutex);
        if (stop || !queued.insert(job).second) return;
        jobs.push_back(std::move(job));
        wake.notify_one();
    }
    void Run();
    void DoList(const std::string& folder);
    void ProbeAll(const std::string& folder, std::vector<ListedEntry> entries);
    void DoEntry(const std::string& folder, const std::string& name);
    bool IsOpen(const std::string& folder) {
        const std::lock_guard lock(mutex);
        return open.contains(folder);
    }
    bool IsMountPoint(const std::string& path) {
        const std::lock_guard lock(mutex);
        return mountPoints.contains(path);
    }
    void Watch(const std::string& owner, const std::string& path);
    void Unwatch(const std::string& owner, const std::string& path);

    std::mutex postMutex;  // never held while calling the monitor
    TFileSystemMonitor::Post post;
    std::weak_ptr<int> alive;
    const NameOrder order;
    const Results results;

    std::mutex mutex;  // everything below but the monitor
    std::condition_variable wake, ended;
    std::deque<Job> jobs;
    std::set<Job> queued;
    std::set<std::string> open{""};
    // Watches by the open folder that holds them: its own and its entries'.
    std::map<std::string, std::set<std::string>> watches;
    std::set<std::string> mountPoints;
    std::atomic<bool> stop{false};
    int running = 0;
    const TMonitorChangeHandler handler;
    // Last: it goes (and its worker ends) first, while what it posts through is still there.
    TFileSystemMonitor monitor;
};

void FolderLister::Workers::State::Run() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stop || !jobs.empty(); });
        if (stop) break;
        const Job job = std::move(jobs.front());
        jobs.pop_front();
        queued.erase(job);
        lock.unlock();
        job.list ? DoList(job.folder) : DoEntry(job.folder, job.name);
        lock.lock();
    }
    --running;
    ended.notify_all();
}

// The folder is watched before it is read, so that nothing made meanwhile is missed.
void FolderLister::Workers::State::DoList(const std::string& folder) {
    if (!IsOpen(folder)) return;
    Watch(folder, folder);
    std::vector<ListedEntry> entries;
    const int error = ReadFolder(folder, entries, stop);
    if (stop) return;
    Sort(order, entries);
    Post([this, folder, error, entries] { results.listed(folder, error, entries); });
    if (error == 0) ProbeAll(folder, std::move(entries));
}

void FolderLister::Workers::State::ProbeAll(const std::string& folder,
                                            std::vector<ListedEntry> entries) {
    std::vector<ListedEntry> batch;
    auto since = std::chrono::steady_clock::now();
    const auto flush = [&] {
        if (!batch.empty()) Post([this, folder, batch] { results.probed(folder, batch); });
        batch.clear();
        since = std::chrono::steady_clock::now();
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (stop || (i % 64 == 0 && !IsOpen(folder))) return;
        const std::string path = ChildPath(folder, entries[i].name);
        if (i < kEntryWatchLimit) Watch(folder, path);
        if (IsMountPoint(path)) continue;
        Probe(path, entries[i]);
        batch.push_back(std::move(entries[i]));
        if (batch.size() >= kProbeBatch || std::chrono::steady_clock::now() - since > kProbeFlush)
            flush();
    }
    flush();
}

void FolderLister::Workers::State::DoEntry(const std::string& folder, const std::string& name) {
    if (!IsOpen(folder)) return;
    const std::string path = ChildPath(folder, name);
    bool roomToWatch = false;
    {
        const std::lock_guard lock(mutex);
        const auto held = watches.find(folder);
        roomToWatch = held == watches.end() || held->second.size() < kEntryWatchLimit;
    }
    if (roomToWatch) Watch(folder, path);
    std::optional<ListedEntry> entry = ReadEntry(folder, name);
    if (!entry)
        Unwatch(folder, path);
    else if (!IsMountPoint(path))
        Probe(path, *entry);
    Post([this, folder, name, entry] { results.entry(folder, name, entry); });
}

void FolderLister::Workers::State::Watch(const std::string& owner, const std::string& path) {
    {
        const std::lock_guard lock(mutex);
        if (!open.contains(owner) || watches[owner].contains(path)) return;
    }
    // Outside the lock: the monitor looks at the disk, which may be slow.
    const TMonitorFilters filters = path == owner ? kFolderFilters : kEntryFilters;
    if (!monitor.AddDirectory(path, false, handler, filters)) return;
    const std::lock_guard lock(mutex);
    if (!open.contains(owner) || !watches[owner].insert(path).second)
        monitor.RemoveDirectory(path, handler);  // closed meanwhile, or watched twice
}

void FolderLister::Workers::State::Unwatch(const std::string& owner, const std::string& path) {
    const std::lock_guard lock(mutex);
    const auto it = watches.find(owner);
    if (it != watches.end() && it->second.erase(path)) monitor.RemoveDirectory(path, handler);
}

FolderLister::Workers::Workers(TFileSystemMonitor::Post post, NameOrder order, Results results)
    : alive_(std::make_shared<int>(0)),
      state_(
          std::make_shared<State>(std::move(post), std::move(order), std::move(results), alive_)) {
    state_->running = kWorkerCount;
    for (int i = 0; i < kWorkerCount; ++i) {
        threads_.emplace_back([state = state_] { state->Run(); });
        ::pthread_setname_np(threads_.back().native_handle(), "FolderLister");
    }
}

FolderLister::Workers::~Workers() {
    {
        const std::lock_guard lock(state_->postMutex);
        state_->post = nullptr;
    }
    std::unique_lock lock(state_->mutex);
    state_->stop = true;
    state_->jobs.clear();
    state_->wake.notify_all();
    const bool allEnded =
        state_->ended.wait_for(lock, kStopWait, [&] { return state_->running == 0; });
    lock.unlock();
    // One still reading a dead mount keeps its state and ends whenever the read does.
    for (std::thread& t : threads_)
        allEnded ? t.join() : t.detach();
}

void FolderLister::Workers::SetOpen(const std::string& folder, bool open) {
    const std::lock_guard lock(state_->mutex);
    if (open) {
        state_->open.insert(folder);
        return;
    }
    state_->open.erase(folder);
    const auto it = state_->watches.find(folder);
    if (it == state_->watches.end()) return;
    for (const std::string& path : it->second)
        state_->monitor.RemoveDirectory(path, state_->handler);
    state_->watches.erase(it);
}

void FolderLister::Workers::SetMountPoints(std::set<std::string> mountPoints) {
    const std::lock_guard lock(state_->mutex);
    state_->mountPoints = std::move(mountPoints);
}

void FolderLister::Workers::List(const std::string& folder) {
    state_->Enqueue({true, folder, ""});
}

void FolderLister::Workers::Entry(const std::string& folder, const std::string& name) {
    state_->Enqueue({false, folder, name});
}

void FolderLister::Workers::Unwatch(const std::string& folder, const std::string& path) {
    state_->Unwatch(folder, path);
}

}  // namespace zd
