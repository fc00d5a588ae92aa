// The lister's cache on the owner's thread: what the workers found, applied as row changes.
#include "browser/monitor/folder_lister.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "browser/monitor/lister_workers.h"
#include "browser/monitor/monitor_core.h"

namespace zd {

bool EntryLess(const ListedEntry& a, const ListedEntry& b) {
    const int c = a.key.compare(b.key);
    return c != 0 ? c < 0 : a.name < b.name;
}

namespace {

std::string ParentOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos || path == "/") return std::string();
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::size_t Index(int row) {
    return static_cast<std::size_t>(row);
}

// Whether `path` is `folder` or lies inside it.
bool AtOrUnder(const std::string& path, const std::string& folder) {
    if (path == folder) return true;
    const std::string prefix = folder == "/" ? folder : folder + "/";
    return path.starts_with(prefix);
}

// Rows of a listing's parts applied in one event-loop turn at most.
constexpr std::size_t kPartSlice = 5000;

// The first of the sorted rows from `from` on that does not go before `entry`: looked for in
// steps that double, then halved, so that a part spread thinly over many rows costs few
// compares and fewer cache misses than a search over all of them each time.
std::vector<ListedEntry>::iterator Gallop(std::vector<ListedEntry>::iterator from,
                                          std::vector<ListedEntry>::iterator end,
                                          const ListedEntry& entry) {
    std::ptrdiff_t step = 1;
    auto low = from;
    while (end - low > step && EntryLess(low[step - 1], entry)) {
        low += step;
        step *= 2;
    }
    return std::lower_bound(low, low + std::min(step, end - low), entry, EntryLess);
}

}  // namespace

FolderLister::FolderLister(TFileSystemMonitor::Post post, NameOrder order, ListerObserver observer)
    : order_(order), observer_(std::move(observer)) {
    folders_[""] = {.listed = true, .complete = true, .error = 0, .entries = {}, .users = 1};
    Workers::Results results;
    results.part = [this](const std::string& folder, ListedPart part) {
        QueuePart(folder, std::move(part));
    };
    results.entry = [this](const std::string& folder, const std::string& name,
                           std::optional<ListedEntry> entry,
                           std::uint64_t at) { ApplyEntry(folder, name, std::move(entry), at); };
    results.probed = [this](const std::string& folder, std::vector<ListedEntry> probed) {
        ApplyProbes(folder, std::move(probed));
    };
    results.changed = [this](const std::string& path, TFileChangeType change) {
        OnChange(path, change);
    };
    workers_ = std::make_unique<Workers>(std::move(post), std::move(order), std::move(results));
}

FolderLister::~FolderLister() = default;

std::string FolderLister::ChildPath(const std::string& folder, const std::string& name) {
    return folder.empty() ? name : JoinPath(folder, name);
}

const CachedFolder* FolderLister::Find(const std::string& folder) const {
    const auto it = folders_.find(folder);
    return it == folders_.end() ? nullptr : &it->second;
}

int FolderLister::RowOf(const std::string& folder, const std::string& name) const {
    // The roots are not sorted and have no keys.
    return RowOf(folder, folder.empty() ? ListedEntry{.name = name} : Keyed(name));
}

int FolderLister::RowOf(const std::string& folder, const ListedEntry& keyed) const {
    const CachedFolder* f = Find(folder);
    if (!f) return -1;
    const auto& entries = f->entries;
    const auto it = folder.empty()
                        ? std::find_if(entries.begin(), entries.end(),
                                       [&](const ListedEntry& e) { return e.name == keyed.name; })
                        : std::lower_bound(entries.begin(), entries.end(), keyed, EntryLess);
    return it != entries.end() && it->name == keyed.name ? static_cast<int>(it - entries.begin())
                                                         : -1;
}

void FolderLister::Send(const ListerEvent& event, const std::function<void()>& change) {
    if (observer_.before) observer_.before(event);
    change();
    if (observer_.after) observer_.after(event);
}

void FolderLister::SetRoots(const std::vector<std::string>& roots) {
    CachedFolder& top = folders_[""];
    for (int row = static_cast<int>(top.entries.size()) - 1; row >= 0; --row)
        if (std::find(roots.begin(), roots.end(), top.entries[Index(row)].name) == roots.end())
            Remove("", row);
    for (const std::string& root : roots) {
        if (RowOf("", root) >= 0) continue;
        Insert("", {.name = root});
        workers_->Entry("", root);
    }
}

void FolderLister::SetMountPoints(std::set<std::string> mountPoints) {
    workers_->SetMountPoints(std::move(mountPoints));
}

void FolderLister::SetShowHidden(bool show) {
    if (show == showHidden_) return;
    showHidden_ = show;
    std::vector<std::string> open;
    for (const auto& [folder, f] : folders_)
        if (!folder.empty()) open.push_back(folder);
    for (const std::string& folder : open) {
        if (show) {
            List(folder);
            continue;
        }
        const CachedFolder* f = Find(folder);
        for (int row = f ? static_cast<int>(f->entries.size()) - 1 : -1; row >= 0; --row)
            if (Hidden(f->entries[Index(row)].name)) Remove(folder, row);
    }
}

void FolderLister::Open(const std::string& folder) {
    if (folder.empty() || ++folders_[folder].users > 1) return;
    workers_->SetOpen(folder, true);
    List(folder);
}

void FolderLister::Close(const std::string& folder) {
    const auto it = folders_.find(folder);
    if (folder.empty() || it == folders_.end() || --it->second.users > 0) return;
    Drop(folder);
}

void FolderLister::Changed(const std::string& path) {
    Notice(path, TFileChangeType::fcModified);
    if (Find(path)) List(path);
}

void FolderLister::List(const std::string& folder) {
    const auto it = folders_.find(folder);
    if (folder.empty() || it == folders_.end()) return;
    it->second.complete = false;
    listings_[folder].wanted = workers_->List(folder);
}

// The folder and every open folder inside it go, the deepest first.
void FolderLister::Drop(const std::string& folder) {
    std::vector<std::string> inside;
    for (const auto& [path, f] : folders_)
        if (!folder.empty() && AtOrUnder(path, folder)) inside.push_back(path);
    std::sort(inside.rbegin(), inside.rend());
    for (const std::string& path : inside) {
        const int count = static_cast<int>(folders_[path].entries.size());
        Send({ListerEventKind::Gone, path, -1, -1, count}, [&] {
            folders_.erase(path);
            listings_.erase(path);
            workers_->SetOpen(path, false);
        });
    }
}

void FolderLister::Insert(const std::string& folder, ListedEntry entry) {
    auto& entries = folders_[folder].entries;
    const auto at = folder.empty()
                        ? entries.end()
                        : std::lower_bound(entries.begin(), entries.end(), entry, EntryLess);
    const int row = static_cast<int>(at - entries.begin());
    Send({ListerEventKind::Added, folder, row},
         [&] { entries.insert(entries.begin() + row, std::move(entry)); });
}

void FolderLister::Remove(const std::string& folder, int row) {
    auto& entries = folders_[folder].entries;
    const std::string path = ChildPath(folder, entries[Index(row)].name);
    Drop(path);
    Send({ListerEventKind::Removed, folder, row}, [&] { entries.erase(entries.begin() + row); });
    workers_->Unwatch(folder, path);
}

void FolderLister::Update(const std::string& folder, int row, const ListedEntry& entry) {
    ListedEntry& old = folders_[folder].entries[Index(row)];
    if (old == entry) return;
    Send({.kind = ListerEventKind::Subfolders, .folder = folder, .rows = {row}},
         [&] { old = entry; });
}

void FolderLister::Rename(const std::string& folder, const std::string& from,
                          const std::string& to) {
    if (const int replaced = RowOf(folder, to); replaced >= 0) Remove(folder, replaced);
    const int row = RowOf(folder, from);
    // What was open inside follows only a new expansion: its paths are gone.
    Drop(ChildPath(folder, from));
    workers_->Unwatch(folder, ChildPath(folder, from));
    auto& entries = folders_[folder].entries;
    ListedEntry moved = entries[Index(row)];
    moved.name = to;
    moved.key = order_.key(to);
    int newRow = 0;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        if (i != row && EntryLess(entries[Index(i)], moved)) ++newRow;
    Send({ListerEventKind::Renamed, folder, row, newRow}, [&] {
        entries.erase(entries.begin() + row);
        entries.insert(entries.begin() + newRow, std::move(moved));
    });
    workers_->Entry(folder, to);  // watched under its new path, and probed
}

void FolderLister::QueuePart(const std::string& folder, ListedPart part) {
    const auto it = listings_.find(folder);
    if (it == listings_.end()) return;  // closed meanwhile
    it->second.parts.push_back(std::move(part));
    if (!it->second.applying) ApplyNextPart(folder);
}

// A slice of the waiting parts, then the next in a later event-loop turn: parts that arrive
// together, or a big one, never hold the window up for long. Any slice of a sorted part merges
// into place, so a big part is cut from its end.
void FolderLister::ApplyNextPart(const std::string& folder) {
    const auto it = listings_.find(folder);
    if (it == listings_.end()) return;
    Listing& listing = it->second;
    listing.applying = !listing.parts.empty();
    if (!listing.applying) return ApplyProbes(folder, std::exchange(listing.probes, {}));
    ListedPart& front = listing.parts.front();
    ListedPart slice{.since = front.since};
    if (front.entries.size() > kPartSlice) {
        const auto from = front.entries.end() - kPartSlice;
        slice.entries.assign(std::make_move_iterator(from),
                             std::make_move_iterator(front.entries.end()));
        front.entries.erase(from, front.entries.end());
    } else {
        slice = std::move(front);
        listing.parts.pop_front();
    }
    // Posted twice: a turn in which none of it runs passes between two slices, so the window
    // draws and answers in between.
    workers_->Later([this, folder] { workers_->Later([this, folder] { ApplyNextPart(folder); }); });
    ApplyPart(folder, std::move(slice));
}

void FolderLister::ApplyPart(const std::string& folder, ListedPart part) {
    const auto it = folders_.find(folder);
    if (it == folders_.end()) return;
    CachedFolder& f = it->second;
    if (part.error == ENOENT || part.error == ENOTDIR || (part.error != 0 && f.listed))
        return Drop(folder);
    Listing& listing = listings_[folder];
    if (part.since != listing.since) {
        listing.since = part.since;
        // Rows that were there before this listing (a listing before it, or what the watch
        // told of first) go at its end unless it finds them again.
        const bool toldFirst = std::any_of(listing.told.begin(), listing.told.end(),
                                           [](const auto& told) { return told.second.entry; });
        listing.seen.reset();
        if (f.listed || toldFirst) listing.seen.emplace();
    }
    std::erase_if(part.entries, [&](const ListedEntry& e) {
        const auto told = listing.told.find(e.name);
        return Hidden(e.name) || (told != listing.told.end() && told->second.at > part.since);
    });
    if (listing.seen)
        for (const ListedEntry& e : part.entries)
            listing.seen->insert(e.name);
    const bool last = part.last;
    const std::uint64_t since = part.since;
    if (!f.listed)
        ApplyFirstPart(folder, std::move(part));
    else
        MergePart(folder, std::move(part.entries));
    if (last) EndListing(folder, since);
}

// The folder's first rows: the part, with what the watch told of before it came. Room for
// the rows to come is made at once: growing a big folder's rows part by part would copy them
// all again and again.
void FolderLister::ApplyFirstPart(const std::string& folder, ListedPart part) {
    CachedFolder& f = folders_[folder];
    auto& entries = part.entries;
    const auto read = std::ssize(entries);
    for (const auto& [name, told] : listings_[folder].told)
        if (told.entry &&
            !std::binary_search(entries.begin(), entries.begin() + read, *told.entry, EntryLess))
            entries.push_back(*told.entry);
    std::sort(entries.begin() + read, entries.end(), EntryLess);
    std::inplace_merge(entries.begin(), entries.begin() + read, entries.end(), EntryLess);
    constexpr std::size_t kMostRoom = 1 << 20;
    entries.reserve(std::min(std::max(entries.size(), part.expected), kMostRoom));
    Send({ListerEventKind::Listed, folder, -1, -1, static_cast<int>(entries.size())}, [&] {
        f.listed = true;
        f.error = part.error;
        f.entries = std::move(entries);
    });
}

// A later part: its names not shown yet join the rows in their places.
void FolderLister::MergePart(const std::string& folder, std::vector<ListedEntry> entries) {
    auto& rows = folders_[folder].entries;
    std::vector<int> added;
    std::vector<bool> take(entries.size());
    auto at = rows.begin();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        at = Gallop(at, rows.end(), entries[i]);
        if (at != rows.end() && at->name == entries[i].name) continue;  // shown already
        take[i] = true;
        added.push_back(static_cast<int>(at - rows.begin() + std::ssize(added)));
    }
    if (added.empty()) return;
    // Merged in place from the back: the rows move once, and no second copy of them is made.
    Send({.kind = ListerEventKind::Arrived, .folder = folder, .rows = added}, [&] {
        std::size_t old = rows.size(), write = rows.size() + added.size();
        rows.resize(write);
        std::size_t j = added.size();
        for (std::size_t i = entries.size(); i-- > 0;) {
            if (!take[i]) continue;
            const auto place = static_cast<std::size_t>(added[--j]);
            while (write > place + 1)
                rows[--write] = std::move(rows[--old]);
            rows[--write] = std::move(entries[i]);
        }
    });
}

// The listing's last part is in: rows it did not find, and that the watch did not tell of
// since it began, are gone. The folder is complete unless another listing was asked for.
void FolderLister::EndListing(const std::string& folder, std::uint64_t since) {
    const auto it = listings_.find(folder);
    const CachedFolder* f = Find(folder);
    if (it == listings_.end() || !f) return;
    Listing& listing = it->second;
    if (listing.seen) {
        for (int row = static_cast<int>(f->entries.size()) - 1; row >= 0; --row) {
            const std::string& name = f->entries[Index(row)].name;
            const auto told = listing.told.find(name);
            const bool toldSince = told != listing.told.end() && told->second.at > since;
            if (!listing.seen->contains(name) && !toldSince) Remove(folder, row);
        }
        listing.seen.reset();
    }
    if (since < listing.wanted) return;
    folders_[folder].complete = true;
    if (!listing.parts.empty()) return;
    std::vector<ListedEntry> probes = std::move(listing.probes);
    listings_.erase(it);
    ApplyProbes(folder, std::move(probes));
}

void FolderLister::ApplyEntry(const std::string& folder, const std::string& name,
                              std::optional<ListedEntry> entry, std::uint64_t at) {
    const CachedFolder* f = Find(folder);
    if (!f || (!folder.empty() && Hidden(name))) return;
    if (const auto listing = listings_.find(folder); listing != listings_.end())
        listing->second.told[name] = {.at = at, .entry = entry};
    if (!f->listed) return;  // joins the first rows
    const int row = entry ? RowOf(folder, *entry) : RowOf(folder, name);
    if (!entry) {
        if (row >= 0 && !folder.empty()) Remove(folder, row);
    } else if (row < 0) {
        if (!folder.empty()) Insert(folder, std::move(*entry));
    } else {
        Update(folder, row, *entry);
    }
}

void FolderLister::ApplyProbes(const std::string& folder, std::vector<ListedEntry> probed) {
    // A probe finds its row only once the row is in: probes that come while parts of the
    // listing wait follow them. Probes come in name order: each is looked for right after the
    // one before, and searched for only when the folder changed meanwhile. What changed goes
    // in one event.
    const auto it = folders_.find(folder);
    if (it == folders_.end() || probed.empty()) return;
    if (const auto listing = listings_.find(folder);
        listing != listings_.end() && !listing->second.parts.empty()) {
        auto& waiting = listing->second.probes;
        waiting.insert(waiting.end(), std::make_move_iterator(probed.begin()),
                       std::make_move_iterator(probed.end()));
        return;
    }
    if (probed.size() > kPartSlice) {  // many held back at once: a slice a turn
        std::vector<ListedEntry> rest(std::make_move_iterator(probed.begin() + kPartSlice),
                                      std::make_move_iterator(probed.end()));
        probed.resize(kPartSlice);
        workers_->Later([this, folder, rest = std::move(rest)]() mutable {
            ApplyProbes(folder, std::move(rest));
        });
    }
    auto& entries = it->second.entries;
    std::vector<int> rows;
    std::vector<ListedEntry> changed;
    std::size_t next = 0;
    for (ListedEntry& entry : probed) {
        const bool inPlace = next < entries.size() && entries[next].name == entry.name;
        const int row = inPlace ? static_cast<int>(next) : RowOf(folder, entry);
        if (row < 0) continue;
        next = Index(row) + 1;
        if (entries[Index(row)] == entry) continue;
        rows.push_back(row);
        changed.push_back(std::move(entry));
    }
    if (rows.empty()) return;
    Send({.kind = ListerEventKind::Subfolders, .folder = folder, .rows = rows}, [&] {
        for (std::size_t i = 0; i < rows.size(); ++i)
            entries[Index(rows[i])] = std::move(changed[i]);
    });
}

void FolderLister::OnChange(const std::string& path, TFileChangeType change) {
    switch (change) {
        case TFileChangeType::fcRescan:
            List(path);
            return;
        case TFileChangeType::fcRenamedOld:
            renamedFrom_ = path;
            return;
        case TFileChangeType::fcRenamedNew: {
            const std::string from = std::exchange(renamedFrom_, std::string());
            const std::string folder = ParentOf(path);
            const CachedFolder* f = Find(folder);
            if (ParentOf(from) == folder && f && f->listed && RowOf(folder, NameOf(from)) >= 0 &&
                !Hidden(NameOf(path)))
                return Rename(folder, NameOf(from), NameOf(path));
            Notice(from, TFileChangeType::fcRemoved);
            Notice(path, TFileChangeType::fcAdded);
            return;
        }
        default:
            Notice(path, change);
    }
}

// A change at `path`: its entry is read again where its folder is open, the entry of the
// folder it lies in is probed again, and an open folder that was removed is listed again to
// find out whether it went.
void FolderLister::Notice(const std::string& path, TFileChangeType change) {
    const std::string folder = ParentOf(path), grandParent = ParentOf(folder);
    if (!folder.empty() && Find(folder)) workers_->Entry(folder, NameOf(path));
    if (!grandParent.empty() && Find(grandParent)) workers_->Entry(grandParent, NameOf(folder));
    if (RowOf("", folder) >= 0) workers_->Entry("", folder);
    if (RowOf("", path) >= 0) workers_->Entry("", path);
    if (change == TFileChangeType::fcRemoved) List(path);
}

}  // namespace zd
