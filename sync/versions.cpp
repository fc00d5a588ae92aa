#include "sync/versions.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "core/datetime.h"
#include "core/formatting.h"
#include "platform/tree_anchor.h"
#include "sync/scan.h"
#include "sync/taskrun.h"

namespace zd {

namespace {

constexpr std::size_t kStampLength = 19;  // yyyy-mm-dd_hh-nn-ss

bool Inside(const std::string& path, const std::string& folder) {
    return path == folder || path.starts_with(DobavSlash(folder));
}

// How much of a run folder Walk reads: the bytes it holds, or its files as well.
enum class Contents : std::uint8_t { Bytes, Files };

// Adds the bytes below folder (rel its path below the run folder) to run, and with Files every
// file too.
void ListKept(App& app, const std::string& folder, const std::string& rel, KeptRun& run,
              Contents contents) {
    for (const DirEntry& e : app.fs.ListFolder(folder).entries) {
        const std::string path = rel.empty() ? e.name : rel + "/" + e.name;
        if (e.kind == EntryKind::Folder) {
            ListKept(app, DobavSlash(folder) + e.name, path, run, contents);
        } else if (e.kind == EntryKind::File || e.kind == EntryKind::Symlink) {
            if (contents == Contents::Files) run.files.push_back({path, e.size});
            run.bytes += e.size;
        }
    }
}

// The run folders of a versions folder, oldest first; their sizes only when asked for.
std::vector<KeptRun> Walk(App& app, const std::string& versions, std::optional<Contents> contents) {
    std::vector<KeptRun> runs;
    for (const DirEntry& e : app.fs.ListFolder(versions).entries) {
        const auto when = RunFolderTime(e.name);
        if (e.kind != EntryKind::Folder || !when) continue;
        KeptRun run{e.name, *when, {}, 0};
        if (contents) ListKept(app, DobavSlash(versions) + e.name, {}, run, *contents);
        std::sort(run.files.begin(), run.files.end(),
                  [](const KeptFile& a, const KeptFile& b) { return a.path < b.path; });
        runs.push_back(std::move(run));
    }
    std::sort(runs.begin(), runs.end(), [](const KeptRun& a, const KeptRun& b) {
        return a.when != b.when ? a.when < b.when : a.name < b.name;
    });
    return runs;
}

// Kuda, from the versions folder <Kuda>/.versions/<copy name>.
std::string KudaOf(const std::string& versions) {
    const std::size_t name = versions.rfind('/');
    const std::size_t dot = versions.rfind('/', name - 1);
    return dot == 0 ? "/" : versions.substr(0, dot);
}

}  // namespace

std::optional<std::string> VersionsFolder(const TaskSettings& task, const PutiZadachi& paths,
                                          bool copyOnlyFiles) {
    const std::string name = PoslKomponent(NormalPath(task.Otkuda));
    if (name.empty()) return std::nullopt;
    std::string folder = DobavSlash(paths.kuda) + std::string(kVersionsName) + "/" + name;
    if (!copyOnlyFiles && Inside(folder, paths.kopiya)) return std::nullopt;
    return folder;
}

std::string RunFolderName(TDateTime when) {
    return FormatYyyyMmDdHhNnSs(when, '_', "-");
}

std::optional<TDateTime> RunFolderTime(std::string_view name) {
    if (name.size() < kStampLength) return std::nullopt;
    const std::string_view suffix = name.substr(kStampLength);
    if (!suffix.empty() && (suffix.size() < 2 || suffix[0] != '_' ||
                            !std::all_of(suffix.begin() + 1, suffix.end(),
                                         [](char c) { return c >= '0' && c <= '9'; })))
        return std::nullopt;
    CivilTime t{};
    char sep = 0;
    const std::string stamp(name.substr(0, kStampLength));
    if (std::sscanf(stamp.c_str(), "%4d-%2d-%2d%c%2d-%2d-%2d", &t.year, &t.month, &t.day, &sep,
                    &t.hour, &t.minute, &t.second) != 7 ||
        sep != '_' || RunFolderName(EncodeDateTime(t)) != stamp)
        return std::nullopt;
    return EncodeDateTime(t);
}

VersionKeeper::VersionKeeper(App& app, std::string written, std::optional<std::string> versions,
                             TDateTime start)
    : app_(app), written_(std::move(written)), versions_(std::move(versions)), start_(start) {}

VersionKeeper::~VersionKeeper() = default;

void VersionKeeper::NoteUnkept(const std::string& reason) {
    if (unkept_.empty()) unkept_ = reason;
}

// Makes the run folder and holds the versions folder, at the first entry kept.
bool VersionKeeper::Ready() {
    if (tried_) return held_ != nullptr;
    tried_ = true;
    if (!versions_) {
        NoteUnkept(written_ + ": " + std::generic_category().message(EINVAL));
        return false;
    }
    {
        // Kuda held while its versions folder is made: nothing on the way is followed.
        const auto kuda = TreeAnchor::Hold(KudaOf(*versions_));
        const OpResult made = app_.fs.CreateFolders(*versions_);
        if (!made.ok) {
            NoteUnkept(*versions_ + ": " + made.text);
            return false;
        }
    }
    held_ = TreeAnchor::HoldReal(*versions_);
    if (!held_) {
        NoteUnkept(*versions_ + ": " + std::generic_category().message(ELOOP));
        return false;
    }
    const std::string stamp = RunFolderName(start_);
    std::string folder = DobavSlash(*versions_) + stamp;
    for (int n = 2; app_.fs.Exists(folder); ++n)
        folder = DobavSlash(*versions_) + stamp + "_" + std::to_string(n);
    if (const OpResult made = app_.fs.CreateFolders(folder); !made.ok) {
        NoteUnkept(folder + ": " + made.text);
        held_.reset();
        return false;
    }
    runFolder_ = std::move(folder);
    return true;
}

void VersionKeeper::GiveUp() {
    // A run folder that received nothing holds only the folders made for it. One that did
    // stays the run's own (retention keeps it).
    if (count_ == 0 && !runFolder_.empty() && app_.fs.DeleteTree(runFolder_)) runFolder_.clear();
    held_.reset();
}

bool VersionKeeper::Keep(const std::string& path, std::int64_t bytes, std::int32_t entries) {
    const std::string prefix = DobavSlash(written_);
    if (!path.starts_with(prefix) || path.size() == prefix.size() || !Ready()) return false;
    const std::string to = DobavSlash(runFolder_) + path.substr(prefix.size());
    const OpResult r = app_.fs.MoveAside(path, to);
    if (!r.ok) {
        NoteUnkept(to + ": " + r.text);
        // Beyond an entry gone meanwhile or a name taken, the place takes none: the rest of
        // the run goes on without trying (and without making folders there for nothing).
        if (r.error != ENOENT && r.error != EEXIST) GiveUp();
        return false;
    }
    count_ += entries;
    bytes_ += bytes;
    return true;
}

void VersionKeeper::KeepReplaced(CopyOptions& options, const std::string& target) {
    options.beforeReplace = [this, target] {
        // A folder in the file's place stays where it is (the copy then fails on it).
        const auto old = app_.fs.Stat(target);
        if (old && old->kind != EntryKind::Folder) Keep(target, old->size);
    };
}

int PruneVersions(App& app, const std::string& versions, TDateTime now, std::int32_t days,
                  std::int64_t capBytes, std::string_view current) {
    const auto held = TreeAnchor::HoldReal(versions);
    if (!held) return 0;
    // Sizes are measured only for a cap; the files are never held.
    const auto contents = capBytes > 0 ? std::optional(Contents::Bytes) : std::nullopt;
    const std::vector<KeptRun> runs = Walk(app, versions, contents);
    std::int64_t total = 0;
    for (const KeptRun& r : runs)
        total += r.bytes;
    int removed = 0;
    const auto remove = [&](const KeptRun& r) {
        if (!app.fs.DeleteTree(DobavSlash(versions) + r.name)) return;
        total -= r.bytes;
        ++removed;
    };
    std::vector<const KeptRun*> left;
    for (const KeptRun& r : runs) {
        if (r.name != current && days > 0 && r.when < now - days) {
            remove(r);
        } else {
            left.push_back(&r);
        }
    }
    for (const KeptRun* r : left) {
        if (capBytes <= 0 || total <= capBytes) break;
        if (r->name != current) remove(*r);
    }
    return removed;
}

std::vector<KeptRun> ListVersions(App& app, const std::string& versions) {
    return Walk(app, versions, Contents::Files);
}

}  // namespace zd
