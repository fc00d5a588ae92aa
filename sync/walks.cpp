#include "sync/walks.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "core/app_state.h"
#include "core/formatting.h"
#include "platform/folder_guards.h"
#include "sync/fileops.h"
#include "sync/new_folders.h"
#include "sync/scan.h"
#include "sync/versions.h"

namespace zd {

namespace {

// Where the entries of one folder's list stand by name, built once per folder so that
// comparing two folders costs the sum of their sizes, not the product.
class NameIndex {
  public:
    explicit NameIndex(const SpisokFiles* list) {
        if (!list) return;
        slots_.reserve(list->size());
        for (const AListFiles& e : *list) {
            Slot& s = slots_[e.Name];
            if (!s.any) s.any = &e;
            if (e.IsFolder() && !s.folder) s.folder = &e;
            if (!e.IsFolder() && !s.file) s.file = &e;
        }
    }
    // The first entry of that name, file or folder.
    const AListFiles* Any(std::string_view name) const { return Find(name).any; }
    const AListFiles* File(std::string_view name) const { return Find(name).file; }
    const SpisokFiles* Folder(std::string_view name) const {
        const AListFiles* f = Find(name).folder;
        return f ? f->Papka.get() : nullptr;
    }
    // Whether the first folder of that name is one that the run leaves alone.
    bool LeftAlone(std::string_view name) const {
        const AListFiles* f = Find(name).folder;
        return f && f->Netronuta();
    }

  private:
    struct Slot {
        const AListFiles* any = nullptr;
        const AListFiles* folder = nullptr;
        const AListFiles* file = nullptr;
    };
    const Slot& Find(std::string_view name) const {
        static const Slot kNone;
        const auto it = slots_.find(name);
        return it == slots_.end() ? kNone : it->second;
    }
    std::unordered_map<std::string_view, Slot> slots_;
};

bool Stopped(const App& app) {
    return !app.run.SyncIdet || app.run.PrervatVse;
}

// Holds the walk before a file while the run is paused; false when the run was stopped
// meanwhile.
bool Pause(App& app) {
    while (app.run.PauzaVse && app.run.SyncIdet && !app.run.PrervatVse) {
        ZhdatMs(app, 500);
        app.bridge.ProcessMessages();
    }
    return !Stopped(app);
}

std::string Join(const std::string& folder, const CompactName& name) {
    return DobavSlash(folder) + name;
}

// Counts a file the run will delete, add or replace; when listing, puts it in the task's plan
// too. The walks' destination folders are then relative to the copy, as the plan's are.
void Count(App& app, QueuedRun& task, Rezhim mode, Deistvie act, const AListFiles& e,
           const std::string& folder, const AListFiles* target = nullptr) {
    std::int32_t& n = act == Deistvie::Udalit    ? task.kud
                      : act == Deistvie::Dobavit ? task.kei
                                                 : task.kzm;
    std::int64_t& bytes = act == Deistvie::Udalit    ? task.kudRzm
                          : act == Deistvie::Dobavit ? task.keiRzm
                                                     : task.kzmRzm;
    n += 1;
    bytes += e.Size;
    if (target) task.replacedBytes += target->Size;
    if (mode == Rezhim::Plan) {
        task.Plan.Add(act, folder, e, target);
    } else {
        app.run.RazmerVsego += e.Size;
    }
}

// Counts a file the size limit keeps out of the run although it differs from its copy: the run
// must not call the folders identical.
void CountLeftOut(QueuedRun& task, const AListFiles& e) {
    task.leftOut += 1;
    task.leftOutBytes += e.Size;
}

// The destination folder that one walk call changes. Before its first change it is opened
// without following a symlink (a link left where the source has a folder would send the writes
// elsewhere; below the run's held copy nothing on the way is followed either) and opened up for
// its owner when it is read-only; its mode comes back when the call ends.
class DestFolder {
  public:
    DestFolder(QueuedRun& task, const std::string& path) : task_(task), path_(path) {}

    // False when nothing may be changed in the folder.
    bool Ready() {
        error_ = writable_.Open(path_);
        return error_ == 0;
    }
    // Records an entry that was not handled because the folder was not Ready().
    void Skipped(const std::string& entry) {
        ZapisatSboi(&task_, entry,
                    OpResult::Failure("open folder", error_,
                                      path_ + ": " + std::generic_category().message(error_)));
    }

  private:
    QueuedRun& task_;
    const std::string& path_;
    int error_ = 0;
    OwnerWritable writable_;
};

// Whether anything below the list is left alone (and so must not go with its folder).
bool HoldsLeftAlone(const SpisokFiles& list) {
    for (const AListFiles& e : list)
        if (e.Netronuta() || (e.Papka && HoldsLeftAlone(*e.Papka))) return true;
    return false;
}

// Counts an extra folder's entries as the delete walk counts them one by one.
void CountExtra(const SpisokFiles& list, std::int32_t& entries, std::int32_t& folders,
                std::int64_t& fileBytes) {
    for (const AListFiles& e : list) {
        entries += 1;
        if (e.IsFolder()) {
            folders += 1;
            CountExtra(*e.Papka, entries, folders, fileBytes);
        } else {
            fileBytes += e.Size;
        }
    }
}

// Moves an extra folder away as one item: into the versions folder when the task keeps them,
// else to the trash, which restores it as one. Counts it and what it held when it went. False
// when it is left to be deleted file by file (versions could not take it and the trash is not
// wanted); a folder the trash refused stays: deleting it instead would erase what the user
// wanted kept recoverable.
bool MoveExtraFolder(App& app, QueuedRun& task, const std::string& path,
                     const SpisokFiles& children) {
    std::int32_t entries = 0, folders = 0;
    std::int64_t bytes = 0;
    CountExtra(children, entries, folders, bytes);
    const bool kept = task.Versions && task.Versions->Keep(path, bytes, 1 + entries);
    if (!kept && !app.Opt().UdalvKorzin) return false;
    if (kept || UdalvKorzinu(app, path, &task)) {
        task.kud += 1 + entries;
        task.kudRzm += bytes;
        task.kudPap += 1 + folders;
    }
    ObnovProgress(app, bytes);
    return true;
}

// Takes the failures below folder out of the task's list when their paths are gone (the
// folder's deletion took them after all); returns how many.
std::int32_t ForgetGoneFailures(App& app, QueuedRun& task, const std::string& folder) {
    const std::string prefix = DobavSlash(folder);
    const auto gone = [&](const FailedOp& f) {
        return f.path.starts_with(prefix) && !app.fs.Exists(f.path);
    };
    const auto n = std::count_if(task.Sboi.begin(), task.Sboi.end(), gone);
    std::erase_if(task.Sboi, gone);
    return static_cast<std::int32_t>(n);
}

// Deletes an extra folder after the walk deleted its files one by one. Counts what is gone:
// the folder, the files whose own deletion had failed, and the bytes it still held.
void DeleteExtraFolder(App& app, QueuedRun& task, const std::string& path) {
    const std::int64_t held = RazmerPapki(app, path);
    const bool gone =
        app.Opt().UdalvKorzin ? UdalvKorzinu(app, path, &task) : UdalPapku(app, path, &task);
    task.kudRzm += held - (gone ? 0 : RazmerPapki(app, path));
    task.kud += ForgetGoneFailures(app, task, path);
    if (!gone) return;
    task.kud += 1;
    task.kudPap += 1;
}

// Copies a file of any size into f under e.Name, the big ones in their own thread.
void CopyBig(App& app, QueuedRun& task, const std::string& s, const std::string& f,
             const AListFiles& e, CopyKind ctscz) {
    TThread_CopyFile copy(app, DobavSlash(s), DobavSlash(f), e, task, ctscz);
    copy.Wait();
}

}  // namespace

void CopyNovye(App& app, QueuedRun& task, const std::string& s, const std::string& f, Rezhim mode,
               const SpisokFiles* dl, const SpisokFiles* sl);

namespace {

// Copies a folder the copy does not have, with everything in it; counts it when it is there.
void CopyNewFolder(App& app, QueuedRun& task, const std::string& from, const std::string& to,
                   const AListFiles& e) {
    CopyNovye(app, task, from, to, Rezhim::Primen, nullptr, e.Papka.get());
    app.bridge.ProcessMessages();
    // Its files made it already, unless it has none.
    SozdatPapku(app, to, true, {}, &task);
    if (!app.fs.IsFolder(to)) return;
    task.kei += 1;
    task.keiPap += 1;
}

}  // namespace

void UdalLishnie(App& app, QueuedRun& task, const std::string& f, Rezhim mode,
                 const SpisokFiles* dl, const SpisokFiles* sl) {
    // In copy-only-files mode the destination list describes the destination copy while f is
    // Kuda itself: nothing is deleted there.
    if (!dl || app.Opt().CopyOnlyFiles) return;
    const bool apply = mode == Rezhim::Primen;
    const NameIndex source(sl);
    DestFolder folder(task, f);
    for (const AListFiles& d : *dl) {
        if (apply && Stopped(app)) return;
        if (d.IsFolder()) {
            if (d.Netronuta() || source.LeftAlone(d.Name)) continue;
            const std::string path = Join(f, d.Name);
            const SpisokFiles* match = source.Folder(d.Name);
            if (match) {
                UdalLishnie(app, task, path, mode, d.Papka.get(), match);
                continue;
            }
            if (apply && !folder.Ready()) {
                folder.Skipped(path);
                continue;
            }
            if (!apply) task.kud += 1;
            if (apply && (task.Versions || app.Opt().UdalvKorzin) && !HoldsLeftAlone(*d.Papka) &&
                MoveExtraFolder(app, task, path, *d.Papka))
                continue;
            UdalLishnie(app, task, path, mode, d.Papka.get(), nullptr);
            app.bridge.ProcessMessages();
            if (!apply) {
                if (mode == Rezhim::Plan) task.Plan.Add(Deistvie::Udalit, f, d);
                continue;
            }
            DeleteExtraFolder(app, task, path);
            continue;
        }
        // A file stays when the source has a file of its name. (A source folder of the same
        // name does not keep it: the folder could never be created over it.)
        // Nor one that the size limit leaves out.
        if (source.File(d.Name) || source.LeftAlone(d.Name)) continue;
        if (LeftOut(app.Opt(), d)) {
            if (!apply) CountLeftOut(task, d);
            continue;
        }
        if (!apply) {
            Count(app, task, mode, Deistvie::Udalit, d, f);
            continue;
        }
        // Built only here: most files stay, and a path per kept file is work for nothing.
        const std::string path = Join(f, d.Name);
        if (!Pause(app)) return;
        if (!folder.Ready()) {
            folder.Skipped(path);
            continue;
        }
        app.bridge.Progress({.run = task.historyRow, .pair = f, .file = std::string(d.Name)});
        if (UdalitFail(app, path, d.Size, task)) {
            task.kud += 1;
            task.kudRzm += d.Size;
        }
        ObnovProgress(app, d.Size);
    }
}

void CopyNovye(App& app, QueuedRun& task, const std::string& s, const std::string& f, Rezhim mode,
               const SpisokFiles* dl, const SpisokFiles* sl) {
    if (!sl) return;
    const bool apply = mode == Rezhim::Primen;
    const bool onlyFiles = app.Opt().CopyOnlyFiles;
    const NameIndex dest(dl);
    DestFolder folder(task, f);
    // The destination folder is made once, before its first file or folder. Its attributes
    // come after its contents (KopirAtributyPapok), or a read-only one would refuse them.
    bool folderMade = onlyFiles;
    const auto ready = [&] {
        if (!folderMade) SozdatPapku(app, f, true, {}, &task);
        folderMade = true;
        return folder.Ready();
    };
    std::unordered_set<std::string_view> flatNames;  // in copy-only-files mode
    // Declared after folder: its jobs end before the folder's mode comes back.
    NewFolderCopies helpers(app, task);
    const bool parallel = apply && !onlyFiles && NewFolderCopies::Allowed(app);
    for (const AListFiles& e : *sl) {
        if (apply && Stopped(app)) return;
        if (e.IsFolder()) {
            if (e.Netronuta() || dest.LeftAlone(e.Name)) continue;
            const SpisokFiles* match = dest.Folder(e.Name);
            const std::string from = apply ? Join(s, e.Name) : std::string();
            const std::string to = onlyFiles ? f : Join(f, e.Name);
            // A new folder comes before its contents in the plan, as it does on disk.
            if (mode == Rezhim::Plan && !onlyFiles && !match)
                task.Plan.Add(Deistvie::Dobavit, f, e);
            if (apply && !onlyFiles && !match) {
                if (!ready()) {
                    folder.Skipped(to);
                } else if (parallel) {
                    helpers.Run([&app, from, to, &e](QueuedRun& part) {
                        CopyNewFolder(app, part, from, to, e);
                    });
                } else {
                    CopyNewFolder(app, task, from, to, e);
                }
                continue;
            }
            CopyNovye(app, task, from, to, mode, onlyFiles ? dl : match, e.Papka.get());
            app.bridge.ProcessMessages();
            if (!apply && !onlyFiles && !match) task.kei += 1;
            continue;
        }
        // Identical files of one name in the flat list go into Kuda once.
        if (dest.Any(e.Name) || (onlyFiles && !flatNames.insert(e.Name).second)) continue;
        if (LeftOut(app.Opt(), e)) {
            if (!apply) CountLeftOut(task, e);
            continue;
        }
        if (!apply) {
            Count(app, task, mode, Deistvie::Dobavit, e, f);
            continue;
        }
        if (!Pause(app)) return;
        app.bridge.Progress(
            {.run = task.historyRow, .pair = TekstPuti(s, f, true), .file = std::string(e.Name)});
        if (!ready()) {
            folder.Skipped(Join(f, e.Name));
            ObnovProgress(app, e.Size);
            continue;
        }
        if (e.Size < kBigFile) {
            if (CopyFail(app, task, DobavSlash(s), DobavSlash(f), e)) {
                task.kei += 1;
                task.keiRzm += e.Size;
            }
        } else {
            CopyBig(app, task, s, f, e, CopyKind::New);
        }
        ObnovProgress(app, e.Size);
    }
}

void ZamenIzmen(App& app, QueuedRun& task, const std::string& s, const std::string& f, Rezhim mode,
                const SpisokFiles* dl, const SpisokFiles* sl) {
    if (!sl) return;
    const bool apply = mode == Rezhim::Primen;
    const bool onlyFiles = app.Opt().CopyOnlyFiles;
    const NameIndex dest(dl);
    DestFolder folder(task, f);
    for (const AListFiles& e : *sl) {
        if (apply && Stopped(app)) return;
        if (e.IsFolder()) {
            if (e.Netronuta() || dest.LeftAlone(e.Name)) continue;
            const SpisokFiles* match = dest.Folder(e.Name);
            const std::string from = apply ? Join(s, e.Name) : std::string();
            const std::string to = onlyFiles ? f : Join(f, e.Name);
            ZamenIzmen(app, task, from, to, mode, match, e.Papka.get());
            app.bridge.ProcessMessages();
            // Its attributes follow with the other folders' (KopirAtributyPapok).
            if (apply && !match && !onlyFiles && folder.Ready())
                SozdatPapku(app, to, true, {}, &task);
            continue;
        }
        const AListFiles* d = dest.Any(e.Name);
        if (!d || (d->Mtime == e.Mtime && d->Size == e.Size)) continue;
        if (LeftOut(app.Opt(), e)) {
            if (!apply) CountLeftOut(task, e);
            continue;
        }
        if (!apply) {
            Count(app, task, mode, Deistvie::Zamenit, e, f, d);
            continue;
        }
        if (!Pause(app)) return;
        app.bridge.Progress({.run = task.historyRow, .file = std::string(e.Name)});
        if (!folder.Ready()) {
            folder.Skipped(Join(f, e.Name));
            ObnovProgress(app, e.Size);
            continue;
        }
        if (e.Size < kBigFile) {
            const std::string source = onlyFiles ? e.Path() : Join(s, e.Name);
            const std::string target = Join(f, e.Name);
            const OpResult r = app.fs.CopyFile(source, target, ReplacingOptions(task, target));
            RecordCopyFailure(&task, source, target, r);
            if (r.ok) {
                task.kzm += 1;
                task.kzmRzm += e.Size;
            }
        } else {
            CopyBig(app, task, s, f, e, CopyKind::Changed);
        }
        ObnovProgress(app, e.Size);
    }
}

void KopirAtributyPapok(App& app, const std::string& s, const std::string& f,
                        const SpisokFiles* sl) {
    if (!sl) return;
    for (const AListFiles& e : *sl) {
        if (!e.IsFolder() || e.Netronuta()) continue;
        const std::string from = Join(s, e.Name);
        const std::string to = Join(f, e.Name);
        if (!app.fs.IsFolder(to)) continue;  // never through a symlink in the copy
        KopirAtributyPapok(app, from, to, e.Papka.get());
        KopirAtrib(app, from, to);
    }
}

}  // namespace zd
