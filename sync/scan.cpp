/*
 * Lists folder trees for the comparison and holds the rules on what a listing keeps. SkanPapki
 * starts a ScanJob, whose Scan calls ListEntries for one folder, stores the entries and then
 * recurses into the subfolders; totals, exclusions and failures gather in the job. ListEntries
 * also serves callers that walk folders themselves, so the filter, temporary names and mounts are
 * handled there. The rest are helpers for sizes, shuffling and paths, among them KudaKopii, which
 * fixes where a task's copy lies.
 */
#include "sync/scan.h"

#include <algorithm>
#include <chrono>
#include <random>
#include <unordered_map>

#include "core/filesystem.h"
#include "core/formatting.h"
#include "platform/temp_names.h"
#include "sync/taskrun.h"

namespace zd {

namespace {

// Keeps the flat list's names unique: where each name in use was stored first.
class FlatNames {
  public:
    // Names already in the list count too, so several scans can append to one list.
    explicit FlatNames(SpisokFiles& flat) : flat_(flat) {
        for (std::size_t i = 0; i < flat.size(); ++i)
            Remember(flat[i].Name, i);
    }

    // Renames an entry only when it differs in time or size from the first holder of its name; an
    // equal one goes in under the same name. e must be used before push_back, which may move the
    // list's storage.
    void Append(AListFiles entry) {
        const auto first = first_.find(std::string(entry.Name));
        if (first != first_.end()) {
            const AListFiles& e = flat_[first->second];
            if (e.Mtime != entry.Mtime || e.Size != entry.Size) entry.Name = FreeName(e.Name);
        }
        flat_.push_back(std::move(entry));
        Remember(flat_.back().Name, flat_.size() - 1);
    }

  private:
    void Remember(std::string_view name, std::size_t pos) { first_.emplace(name, pos); }
    std::string FreeName(std::string_view name) const {
        std::string base, ext;
        RazdelitImya(name, base, ext);
        // With a.txt and a_1.txt taken, a.txt becomes a_2.txt; a name without a dot gets the
        // number at its end.
        for (unsigned n = 1;; ++n) {
            std::string candidate = base + "_" + std::to_string(n) + ext;
            if (!first_.contains(candidate)) return candidate;
        }
    }

    SpisokFiles& flat_;
    std::unordered_map<std::string, std::size_t> first_;
};

struct ScanJob {
    App& app;
    FlatNames* flat;
    bool destination;
    bool randomOrder;
    SpisokSboev* failures;
    const ScanFilter& filter;
    std::uint64_t device = 0;  // of the destination copy
    std::int64_t total = 0;
    std::int32_t excluded = 0;

    bool Scan(const std::string& folder, SpisokFiles& tree);
    void Fail(FailedOp f) {
        if (failures) failures->push_back(std::move(f));
    }
};

bool ScanJob::Scan(const std::string& folder, SpisokFiles& tree) {
    const std::string p = DobavSlash(folder);
    ListedFolder listed = ListEntries(app, folder, destination, device, filter);
    app.bridge.ProcessMessages();
    if (!listed.ok()) {
        Fail(ListFailure(folder, listed.error));
        return false;
    }
    total += listed.bytes;
    excluded += listed.excluded;
    tree = std::move(listed.entries);
    // The flat list takes this folder's files before those of its subfolders, without the ones the
    // size limit leaves out, which stay in the tree.
    for (const AListFiles& e : tree) {
        if (!flat || e.IsFolder() || LeftOut(app.Opt(), e)) continue;
        AListFiles copy;
        copy.Name = e.Name;
        copy.SetPath(p + e.Name);
        copy.Mtime = e.Mtime;
        copy.Size = e.Size;
        flat->Append(std::move(copy));
    }
    for (AListFiles& e : tree) {
        if (!e.IsFolder()) continue;
        const std::string path = p + e.Name;
        if (e.Netronuta()) {
            Fail(MountFailure(path));
        } else if (!Scan(path, *e.Papka)) {
            // An unreadable subfolder does not fail the scan: it is marked kNetronuta and its list
            // emptied, so SkanPapki returns false for the top folder only.
            e.Size = kNetronuta;
            e.Papka->clear();
        }
    }
    // Shuffled last, so that failures and the flat list follow the listing order.
    if (randomOrder) PeremeshatSpisok(tree);
    return true;
}

}  // namespace

bool SkanPapki(App& app, const std::string& folder, SpisokFiles& tree, SpisokFiles* flat,
               bool destination, SpisokSboev* failures, const ScanFilter& filter,
               std::int32_t* excluded) {
    tree.clear();
    std::optional<FlatNames> names;
    if (flat) names.emplace(*flat);
    const Options& o = app.Opt();
    ScanJob job{app, names ? &*names : nullptr, destination, o.CopyRandonFiles, failures, filter};
    if (const auto top = app.fs.Stat(folder)) job.device = top->dev;
    const bool whole = job.Scan(folder, tree);
    app.run.RazmerSkan = job.total;
    if (excluded) *excluded = job.excluded;
    return whole;
}

bool ScanFilter::Excludes(const std::string& folder, std::string_view name, bool isFolder) const {
    if (!rules || rules->empty()) return false;
    // The rules see paths relative to top: with top /src, name x in folder /src/a/b is tested as
    // a/b/x, and in /src itself as x. folder must be top or lie below it.
    std::string_view below = std::string_view(folder).substr(std::min(top.size(), folder.size()));
    while (below.starts_with('/'))
        below.remove_prefix(1);
    if (below.empty()) return rules->Excludes(name, isFolder);
    std::string path;
    path.reserve(below.size() + 1 + name.size());
    path.append(below).append(1, '/').append(name);
    return rules->Excludes(path, isFolder);
}

ListedFolder ListEntries(App& app, const std::string& folder, bool destination,
                         std::uint64_t device, const ScanFilter& filter) {
    ListedFolder out;
    const Options& o = app.Opt();
    DirListing listing = app.fs.ListFolder(folder);
    out.error = listing.error;
    if (!listing.ok()) return out;
    const std::string p = DobavSlash(folder);
    out.entries.reserve(listing.entries.size());
    for (DirEntry& e : listing.entries) {
        // Two passes put files before folders in the result. An entry's name is moved out in one
        // pass only, as its kind matches just one of them.
        if (e.kind != EntryKind::File && e.kind != EntryKind::Symlink) continue;
        if (IsTempName(e.name)) {
            if (destination) app.fs.DeleteFile(p + e.name);
            continue;
        }
        if (filter.Excludes(folder, e.name, false)) {
            ++out.excluded;
            continue;
        }
        AListFiles& f = out.entries.emplace_back();
        f.Name = std::move(e.name);
        f.Mtime = e.MtimeKey();
        f.Size = e.size;
        if (!LeftOut(o, f)) out.bytes += e.size;
    }
    for (DirEntry& e : listing.entries) {
        if (e.kind != EntryKind::Folder || !Mirrored(o, e)) continue;
        if (filter.Excludes(folder, e.name, true)) {
            ++out.excluded;
            continue;
        }
        AListFiles& d = out.entries.emplace_back();
        d.Name = std::move(e.name);
        d.Mtime = e.MtimeKey();
        // A folder has no size, so the field holds its state: kNetronuta in the copy for one on a
        // device other than the given one, otherwise -1.
        d.Size = destination && e.dev != device ? kNetronuta : -1;
        d.Papka = std::make_unique<SpisokFiles>();
    }
    return out;
}

FailedOp ListFailure(const std::string& folder, int error) {
    return {folder, "list", OpResult::Failure("list", error).text};
}

FailedOp MountFailure(const std::string& folder) {
    return {folder, "list", "another file system is mounted here"};
}

std::int64_t SizeLimit(const Options& o) {
    // In bytes, with 0 meaning no limit: NoCopyZamenI 5 gives 5242880, and a negative value
    // becomes 0. Widening before the multiplication avoids int overflow.
    return o.NoCopyZamen ? std::max<std::int64_t>(0, std::int64_t{o.NoCopyZamenI} * 1048576) : 0;
}

bool LeftOut(const Options& o, const AListFiles& e) {
    const std::int64_t limit = SizeLimit(o);
    // The limit itself is already too much: at 5242880 a file of exactly that size is left out.
    return limit > 0 && !e.IsFolder() && e.Size >= limit;
}

bool Mirrored(const Options& o, const DirEntry& e) {
    if (e.kind == EntryKind::Folder) return !e.hidden || o.PokCopySkrytiPap;
    if (e.kind != EntryKind::File && e.kind != EntryKind::Symlink) return false;
    const std::int64_t limit = SizeLimit(o);
    return !IsTempName(e.name) && (limit <= 0 || e.size < limit);
}

std::int64_t RazmerPapki(App& app, const std::string& folder, const ScanFilter& filter) {
    std::int64_t total = 0;
    const std::string p = DobavSlash(folder);
    for (const DirEntry& e : app.fs.ListFolder(folder).entries) {
        const bool isFolder = e.kind == EntryKind::Folder;
        if (filter.Excludes(folder, e.name, isFolder)) continue;
        if (isFolder) {
            if (!e.hidden) total += RazmerPapki(app, p + e.name, filter);
        } else {
            total += e.size;
        }
    }
    app.bridge.ProcessMessages();
    return total;
}

void PeremeshatSpisok(SpisokFiles& list) {
    std::mt19937_64 rng(static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count()));
    // Fisher-Yates from the end: three entries draw for positions 2 and 1, while lists of none or
    // one stay as they are.
    for (std::size_t i = list.size(); i-- > 1;) {
        const std::size_t j = std::uniform_int_distribution<std::size_t>(0, i)(rng);
        if (j != i) std::swap(list[i], list[j]);
    }
}

std::string PoslKomponent(const std::string& path) {
    std::size_t end = path.size();
    while (end > 0 && path[end - 1] == '/')
        --end;
    // For /a/b// end is 4, the slash is found at 2 and the result is b; for / alone the result is
    // empty.
    const std::size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    const std::size_t begin = slash == std::string::npos ? 0 : slash + 1;
    return end > begin ? path.substr(begin, end - begin) : std::string();
}

std::string KudaKopii(const TaskSettings& task) {
    // Source /home/docs with destination /backup gives /backup/docs.
    return DobavSlash(NormalPath(task.Kuda)) + PoslKomponent(NormalPath(task.Otkuda));
}

std::string PapkaRaboty(const Options& opt, const TaskSettings& task) {
    return opt.CopyOnlyFiles ? task.Kuda : KudaKopii(task);
}

void RazdelitImya(std::string_view name, std::string& base, std::string& ext) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) {
        base = name;
        ext.clear();
    } else {
        // The extension starts at the last dot and keeps it: a.tar.gz splits into a.tar and .gz,
        // so base plus ext is the name again.
        base = name.substr(0, dot);
        ext = name.substr(dot);
    }
}

}  // namespace zd
