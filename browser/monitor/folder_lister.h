// The folders both panes show, listed once and kept up to date. The lister keeps a cache of the
// folders that are open (expanded somewhere), lists and probes them on worker threads, watches
// them with its own change monitor and tells its observer what changed. Everything but the
// disk work happens on the owner's thread: calls into the lister, the cache and the observer.
//
// The top level is the folder "" whose entries are the roots, by their full paths, in the order
// given; every other folder is sorted by the collation it was given (ties by bytes).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browser/monitor/file_system_monitor.h"
#include "browser/monitor/folder_entries.h"

namespace zd {

enum class ListerEventKind {
    Listed,      // the folder's first listing: `count` rows, or none and an error
    Added,       // a row at `row`
    Removed,     // the row at `row`
    Renamed,     // the row at `row` got a new name and moves to `newRow` (counted without it)
    Subfolders,  // the row at `row`: its subfolders, link mark or error changed
    Gone,        // the folder went (deleted, moved away, unreadable mid-way): its `count` rows
                 // go and it is no longer open
};

struct ListerEvent {
    ListerEventKind kind;
    std::string folder;  // the folder whose rows change
    int row = -1;
    int newRow = -1;
    int count = 0;
};

// Told of every change twice: before the cache changes and after (a model's begin and end).
struct ListerObserver {
    std::function<void(const ListerEvent&)> before, after;
};

struct CachedFolder {
    bool listed = false;  // false while its first listing runs
    int error = 0;        // errno of a listing that failed
    std::vector<ListedEntry> entries;
    int users = 0;  // how many times it was opened
};

// How names are ordered. Both are called on the worker threads and the owner's thread,
// possibly at once.
struct NameOrder {
    // True when a goes before b.
    std::function<bool(const std::string& a, const std::string& b)> less;
    // Optional: the positions of many names in `less` order, ties by bytes (faster where the
    // collation has sort keys).
    std::function<std::vector<std::size_t>(const std::vector<std::string>& names)> rank;
};

class FolderLister {
  public:
    FolderLister(TFileSystemMonitor::Post post, NameOrder order, ListerObserver observer);
    ~FolderLister();
    FolderLister(const FolderLister&) = delete;
    FolderLister& operator=(const FolderLister&) = delete;

    // The top level's entries; those already there keep their rows.
    void SetRoots(const std::vector<std::string>& roots);
    // Mount points are never probed: a dead server must not hold a worker for a decoration.
    void SetMountPoints(std::set<std::string> mountPoints);
    // Dot names are left out unless shown; a change lists the open folders again.
    void SetShowHidden(bool show);
    bool ShowHidden() const { return showHidden_; }

    // A view expands the folder: it is listed (once, however many open it) and watched.
    void Open(const std::string& folder);
    // Every Open is matched by a Close, unless the folder was reported gone.
    void Close(const std::string& folder);
    // A path changed behind the monitor's back (a run made a folder, a command renamed one):
    // its entry and, when open, its listing are read again.
    void Changed(const std::string& path);

    // The cached folder; null when it is not open.
    const CachedFolder* Find(const std::string& folder) const;
    // The row of `name` in the open folder, or -1.
    int RowOf(const std::string& folder, const std::string& name) const;
    // The full path of an entry of `folder`.
    static std::string ChildPath(const std::string& folder, const std::string& name);

    class Workers;

  private:
    void OnChange(const std::string& path, TFileChangeType change);
    void ApplyListing(const std::string& folder, int error, std::vector<ListedEntry> entries);
    void ApplyEntry(const std::string& folder, const std::string& name,
                    std::optional<ListedEntry> entry);
    void ApplyProbes(const std::string& folder, std::vector<ListedEntry> probed);
    void Rename(const std::string& folder, const std::string& from, const std::string& to);
    void Insert(const std::string& folder, ListedEntry entry);
    void Remove(const std::string& folder, int row);
    void Update(const std::string& folder, int row, const ListedEntry& entry);
    void Drop(const std::string& folder);
    void Notice(const std::string& path, TFileChangeType change);
    bool Hidden(const std::string& name) const { return !showHidden_ && name.starts_with('.'); }
    bool Less(const std::string& a, const std::string& b) const;
    void Send(const ListerEvent& event, const std::function<void()>& change);

    NameOrder order_;
    ListerObserver observer_;
    std::map<std::string, CachedFolder> folders_;
    bool showHidden_ = false;
    std::string renamedFrom_;  // the first half of a rename, until its second arrives
    std::unique_ptr<Workers> workers_;
};

}  // namespace zd
