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
// A listing's first part goes once it holds this many names, or once this long passed with at
// least one, so that the first rows of a big folder show at once; later parts go this often.
constexpr std::size_t kFirstPart = 256;
constexpr auto kFirstPartWait = std::chrono::milliseconds(30);
constexpr auto kPartEvery = std::chrono::milliseconds(100);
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

namespace {

// Gives each entry its key and sorts them; a name read twice (a folder changing as it is read)
// is kept once.
void Order(const NameOrder& order, std::vector<ListedEntry>& entries) {
    for (ListedEntry& e : entries)
        e.key = order.key(e.name);
    std::sort(entries.begin(), entries.end(), EntryLess);
    const auto same = [](const ListedEntry& a, const ListedEntry& b) { return a.name == b.name; };
    entries.erase(std::unique(entries.begin(), entries.end(), same), entries.end());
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
    // The first job that may start: not a listing of a folder being listed. Under the lock.
    std::deque<Job>::iterator NextJob() {
        return std::find_if(jobs.begin(), jobs.end(),
                            [&](const Job& j) { return !j.list || !listing.contains(j.folder); });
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
    std::set<std::string> listing;  // folders a worker lists now
    std::atomic<std::uint64_t> clock{0};
    std::atomic<bool> stop{false};
    int running = 0;
    const TMonitorChangeHandler handler;
    // Last: it goes (and its worker ends) first, while what it posts through is still there.
    TFileSystemMonitor monitor;
};

void FolderLister::Workers::State::Run() {
    // Whatever the order needs per thread (a collator) is made before a listing waits for it.
    order.key(std::string());
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [&] { return stop || NextJob() != jobs.end(); });
        if (stop) break;
        const auto next = NextJob();
        const Job job = std::move(*next);
        jobs.erase(next);
        queued.erase(job);
        if (job.list) listing.insert(job.folder);
        lock.unlock();
        job.list ? DoList(job.folder) : DoEntry(job.folder, job.name);
        lock.lock();
        if (job.list && listing.erase(job.folder)) wake.notify_all();
    }
    --running;
    ended.notify_all();
}

// The folder is watched before it is read, so that nothing made meanwhile is missed; what is
// read goes in parts, each sorted, and is probed in name order once all is read.
void FolderLister::Workers::State::DoList(const std::string& folder) {
    if (!IsOpen(folder)) return;
    Watch(folder, folder);
    const std::uint64_t since = ++clock;
    const std::size_t expected = SubfolderCount(folder);
    std::vector<ListedEntry> read, all;
    const auto began = std::chrono::steady_clock::now();
    auto sentAt = began;
    const auto send = [&](int error, bool last) {
        ListedPart part{.since = since,
                        .error = error,
                        .last = last,
                        .expected = all.empty() ? expected : 0,
                        .entries = std::move(read)};
        read.clear();
        Order(order, part.entries);
        all.insert(all.end(), part.entries.begin(), part.entries.end());
        Post([this, folder, part = std::move(part)]() mutable {
            results.part(folder, std::move(part));
        });
        sentAt = std::chrono::steady_clock::now();
    };
    const int error = ReadFolder(folder, read, stop, [&] {
        const auto now = std::chrono::steady_clock::now();
        const bool due = all.empty() ? read.size() >= kFirstPart || now - began >= kFirstPartWait
                                     : now - sentAt >= kPartEvery;
        if (due) send(0, false);
    });
    if (stop) return;
    send(error, true);
    std::sort(all.begin(), all.end(), EntryLess);
    if (error == 0) ProbeAll(folder, std::move(all));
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
    const std::uint64_t at = ++clock;
    std::optional<ListedEntry> entry = ReadEntry(folder, name);
    if (!entry)
        Unwatch(folder, path);
    else if (!IsMountPoint(path))
        Probe(path, *entry);
    if (entry && !folder.empty()) entry->key = order.key(name);  // the roots keep their order
    Post([this, folder, name, entry, at] { results.entry(folder, name, entry, at); });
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

std::uint64_t FolderLister::Workers::List(const std::string& folder) {
    const std::uint64_t asked = ++state_->clock;
    state_->Enqueue({true, folder, ""});
    return asked;
}

void FolderLister::Workers::Later(std::function<void()> fn) {
    state_->Post(std::move(fn));
}

void FolderLister::Workers::Entry(const std::string& folder, const std::string& name) {
    state_->Enqueue({false, folder, name});
}

void FolderLister::Workers::Unwatch(const std::string& folder, const std::string& path) {
    state_->Unwatch(folder, path);
}

}  // namespace zd
