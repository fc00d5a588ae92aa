// The folders both panes show, listed once and kept up to date. The lister keeps a cache of the
// folders that are open (expanded somewhere), lists and probes them on worker threads, watches
// them with its own change monitor and tells its observer what changed. Everything but the
// disk work happens on the owner's thread: calls into the lister, the cache and the observer.
// A folder's listing arrives in sorted parts: its first rows at once, the rest merged into
// place as it is read.
//
// The top level is the folder "" whose entries are the roots, by their full paths, in the order
// given; every other folder is sorted by the collation it was given (ties by bytes).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "browser/monitor/file_system_monitor.h"
#include "browser/monitor/folder_entries.h"

namespace zd {

enum class ListerEventKind {
    Listed,      // the first part of the folder's first listing: `count` rows, or none and an
                 // error
    Arrived,     // a later part of a listing: new rows at `rows` (ascending, counted with them)
    Added,       // a row at `row`
    Removed,     // the row at `row`
    Renamed,     // the row at `row` got a new name and moves to `newRow` (counted without it)
    Subfolders,  // the rows at `rows` (ascending): their subfolders, link mark or error changed
    Gone,        // the folder went (deleted, moved away, unreadable mid-way): its `count` rows
                 // go and it is no longer open
};

struct ListerEvent {
    ListerEventKind kind;
    std::string folder;  // the folder whose rows change
    int row = -1;
    int newRow = -1;
    int count = 0;
    std::vector<int> rows{};
};

// Told of every change twice: before the cache changes and after (a model's begin and end).
struct ListerObserver {
    std::function<void(const ListerEvent&)> before, after;
};

struct CachedFolder {
    bool listed = false;    // false until the first part of its first listing is in
    bool complete = false;  // false while parts of a listing are still to come
    int error = 0;          // errno of a listing that failed
    std::vector<ListedEntry> entries;
    int users = 0;  // how many times it was opened
};

// How names are ordered: by a sort key made from each name (a locale's collation), compared
// byte by byte, then by the names' own bytes, so that names equal under the collation still
// differ. Keys are made on the worker threads as folders are read, and on the owner's thread
// for a single name, possibly at once.
struct NameOrder {
    std::function<std::string(const std::string& name)> key;
};

// Whether entry a goes before entry b (both with their keys).
bool EntryLess(const ListedEntry& a, const ListedEntry& b);

// A part of a folder's listing as the workers send it: the first once a few hundred names are
// read (or a moment passed), more as the reading goes on. A worker's clock orders what was read
// when: a listing and the single entries read while it runs.
struct ListedPart {
    std::uint64_t since = 0;  // when the listing began, by the workers' clock
    int error = 0;            // errno of a listing that failed or broke off (on the last part)
    bool last = false;
    std::size_t expected = 0;            // on the first part: how many it may hold in all
    std::vector<ListedEntry> entries{};  // sorted, with their keys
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
    // A listing that was asked for and whose last part is not in yet, and what changed in its
    // folder meanwhile: a name the watch told of after the listing began is decided by what
    // was read of it then, whatever the listing's parts say.
    struct Listing {
        std::uint64_t wanted = 0;  // when the latest listing was asked for
        std::uint64_t since = 0;   // when the listing whose parts arrive began
        struct Told {
            std::uint64_t at = 0;  // when it was read
            std::optional<ListedEntry> entry;
        };
        std::map<std::string, Told> told;
        // The names its parts held, kept when rows that were there before may be stale.
        std::optional<std::unordered_set<std::string>> seen;
        std::deque<ListedPart> parts;     // waiting for their event-loop turns
        bool applying = false;            // a slice was applied this turn, or one waits
        std::vector<ListedEntry> probes;  // probed while its parts wait: they follow them
    };

    void List(const std::string& folder);
    void OnChange(const std::string& path, TFileChangeType change);
    void QueuePart(const std::string& folder, ListedPart part);
    void ApplyNextPart(const std::string& folder);
    void ApplyPart(const std::string& folder, ListedPart part);
    void ApplyFirstPart(const std::string& folder, ListedPart part);
    void MergePart(const std::string& folder, std::vector<ListedEntry> entries);
    void EndListing(const std::string& folder, std::uint64_t since);
    void ApplyEntry(const std::string& folder, const std::string& name,
                    std::optional<ListedEntry> entry, std::uint64_t at);
    void ApplyProbes(const std::string& folder, std::vector<ListedEntry> probed);
    void Rename(const std::string& folder, const std::string& from, const std::string& to);
    void Insert(const std::string& folder, ListedEntry entry);
    void Remove(const std::string& folder, int row);
    void Update(const std::string& folder, int row, const ListedEntry& entry);
    void Drop(const std::string& folder);
    void Notice(const std::string& path, TFileChangeType change);
    bool Hidden(const std::string& name) const { return !showHidden_ && name.starts_with('.'); }
    ListedEntry Keyed(const std::string& name) const {
        return {.name = name, .key = order_.key(name)};
    }
    int RowOf(const std::string& folder, const ListedEntry& keyed) const;
    void Send(const ListerEvent& event, const std::function<void()>& change);

    NameOrder order_;
    ListerObserver observer_;
    std::map<std::string, CachedFolder> folders_;
    std::map<std::string, Listing> listings_;
    bool showHidden_ = false;
    std::string renamedFrom_;  // the first half of a rename, until its second arrives
    std::unique_ptr<Workers> workers_;
};

}  // namespace zd
