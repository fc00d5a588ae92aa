// The lister's cache on the owner's thread: what the workers found, applied as row changes.
#include "browser/monitor/folder_lister.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "browser/monitor/lister_workers.h"
#include "browser/monitor/monitor_core.h"

namespace zd {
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

}  // namespace

FolderLister::FolderLister(TFileSystemMonitor::Post post, NameOrder order, ListerObserver observer)
    : order_(order), observer_(std::move(observer)) {
    folders_[""] = {.listed = true, .error = 0, .entries = {}, .users = 1};
    Workers::Results results;
    results.listed = [this](const std::string& folder, int error, std::vector<ListedEntry> e) {
        ApplyListing(folder, error, std::move(e));
    };
    results.entry = [this](const std::string& folder, const std::string& name,
                           std::optional<ListedEntry> entry) {
        ApplyEntry(folder, name, std::move(entry));
    };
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

bool FolderLister::Less(const std::string& a, const std::string& b) const {
    return NameLess(order_, a, b);
}

const CachedFolder* FolderLister::Find(const std::string& folder) const {
    const auto it = folders_.find(folder);
    return it == folders_.end() ? nullptr : &it->second;
}

int FolderLister::RowOf(const std::string& folder, const std::string& name) const {
    const CachedFolder* f = Find(folder);
    if (!f) return -1;
    const auto& entries = f->entries;
    const auto it = folder.empty()
                        ? std::find_if(entries.begin(), entries.end(),
                                       [&](const ListedEntry& e) { return e.name == name; })
                        : std::lower_bound(entries.begin(), entries.end(), name,
                                           [this](const ListedEntry& e, const std::string& n) {
                                               return Less(e.name, n);
                                           });
    return it != entries.end() && it->name == name ? static_cast<int>(it - entries.begin()) : -1;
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
            workers_->List(folder);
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
    workers_->List(folder);
}

void FolderLister::Close(const std::string& folder) {
    const auto it = folders_.find(folder);
    if (folder.empty() || it == folders_.end() || --it->second.users > 0) return;
    Drop(folder);
}

void FolderLister::Changed(const std::string& path) {
    Notice(path, TFileChangeType::fcModified);
    if (Find(path)) workers_->List(path);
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
            workers_->SetOpen(path, false);
        });
    }
}

void FolderLister::Insert(const std::string& folder, ListedEntry entry) {
    auto& entries = folders_[folder].entries;
    const auto at = folder.empty()
                        ? entries.end()
                        : std::lower_bound(entries.begin(), entries.end(), entry.name,
                                           [this](const ListedEntry& e, const std::string& n) {
                                               return Less(e.name, n);
                                           });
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
    Send({ListerEventKind::Subfolders, folder, row}, [&] { old = entry; });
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
    int newRow = 0;
    for (int i = 0; i < static_cast<int>(entries.size()); ++i)
        if (i != row && Less(entries[Index(i)].name, to)) ++newRow;
    Send({ListerEventKind::Renamed, folder, row, newRow}, [&] {
        entries.erase(entries.begin() + row);
        entries.insert(entries.begin() + newRow, std::move(moved));
    });
    workers_->Entry(folder, to);  // watched under its new path, and probed
}

void FolderLister::ApplyListing(const std::string& folder, int error,
                                std::vector<ListedEntry> entries) {
    CachedFolder* f = folders_.contains(folder) ? &folders_[folder] : nullptr;
    if (!f) return;  // closed meanwhile
    if (error == ENOENT || error == ENOTDIR || (error != 0 && f->listed)) return Drop(folder);
    std::erase_if(entries, [this](const ListedEntry& e) { return Hidden(e.name); });
    if (!f->listed) {
        Send({ListerEventKind::Listed, folder, -1, -1, static_cast<int>(entries.size())}, [&] {
            f->listed = true;
            f->error = error;
            f->entries = std::move(entries);
        });
        return;
    }
    // A new listing of a folder already shown: only what differs changes, the probes follow.
    for (int row = static_cast<int>(f->entries.size()) - 1; row >= 0; --row) {
        const std::string& name = f->entries[Index(row)].name;
        const bool still = std::binary_search(
            entries.begin(), entries.end(), ListedEntry{.name = name},
            [this](const ListedEntry& a, const ListedEntry& b) { return Less(a.name, b.name); });
        if (!still) Remove(folder, row);
    }
    for (ListedEntry& entry : entries)
        if (RowOf(folder, entry.name) < 0) Insert(folder, std::move(entry));
}

void FolderLister::ApplyEntry(const std::string& folder, const std::string& name,
                              std::optional<ListedEntry> entry) {
    const CachedFolder* f = Find(folder);
    if (!f || !f->listed) return;  // its listing will show it
    if (!folder.empty() && Hidden(name)) return;
    const int row = RowOf(folder, name);
    if (!entry) {
        if (row >= 0 && !folder.empty()) Remove(folder, row);
    } else if (row < 0) {
        if (!folder.empty()) Insert(folder, std::move(*entry));
    } else {
        Update(folder, row, *entry);
    }
}

void FolderLister::ApplyProbes(const std::string& folder, std::vector<ListedEntry> probed) {
    // Probes come in the listing's order: each is looked for right after the one before, and
    // searched for (a collation compare per step) only when the folder changed meanwhile.
    std::size_t next = 0;
    for (ListedEntry& entry : probed) {
        const CachedFolder* f = Find(folder);
        if (!f) return;
        const bool inPlace = next < f->entries.size() && f->entries[next].name == entry.name;
        const int row = inPlace ? static_cast<int>(next) : RowOf(folder, entry.name);
        if (row < 0) continue;
        Update(folder, row, entry);
        next = Index(row) + 1;
    }
}

void FolderLister::OnChange(const std::string& path, TFileChangeType change) {
    switch (change) {
        case TFileChangeType::fcRescan:
            if (Find(path)) workers_->List(path);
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
    if (change == TFileChangeType::fcRemoved && Find(path)) workers_->List(path);
}

}  // namespace zd
