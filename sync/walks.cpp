#include "sync/walks.h"

#include <string_view>
#include <unordered_map>

#include "core/helpers.h"
#include "sync/fileops.h"
#include "sync/scan.h"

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

std::string Join(const std::string& folder, const std::string& name) {
    return DobavSlash(folder) + name;
}

void Count(App& app, std::int32_t& n, std::int64_t& bytes, std::int64_t size) {
    n += 1;
    bytes += size;
    app.run.RazmerVsego += size;
}

// Copies a file of any size into f under e.Name, the big ones in their own thread.
// ctscz: 1 new, 2 changed (see TThread_CopyFile).
void CopyBig(App& app, AListZadan& task, const std::string& s, const std::string& f,
             const AListFiles& e, std::uint8_t ctscz) {
    TThread_CopyFile copy(app, DobavSlash(s), DobavSlash(f), e, task, ctscz);
    copy.Wait();
}

}  // namespace

void UdalLishnie(App& app, AListZadan& task, const std::string& f, Rezhim mode,
                 const SpisokFiles* dl, const SpisokFiles* sl) {
    // In copy-only-files mode the destination list describes the destination copy while f is
    // Kuda itself: nothing is deleted there.
    if (!dl || app.opt.CopyOnlyFiles) return;
    const bool apply = mode == Rezhim::Primen;
    const NameIndex source(sl);
    for (const AListFiles& d : *dl) {
        if (apply && Stopped(app)) return;
        const std::string path = apply ? Join(f, d.Name) : std::string();
        if (d.IsFolder()) {
            const SpisokFiles* match = source.Folder(d.Name);
            if (match) {
                UdalLishnie(app, task, path, mode, d.Papka.get(), match);
                continue;
            }
            task.kud += 1;
            UdalLishnie(app, task, path, mode, d.Papka.get(), nullptr);
            app.bridge.ProcessMessages();
            if (!apply) continue;
            task.kudRzm += RazmerPapki(app, path);
            if (app.opt.UdalvKorzin) {
                UdalvKorzinu(app, path, &task);
            } else {
                UdalPapku(app, path, &task);
            }
            continue;
        }
        // A file stays when the source has a file of its name. (A source folder of the same
        // name does not keep it: the folder could never be created over it.)
        if (source.File(d.Name)) continue;
        if (!apply) {
            Count(app, task.kud, task.kudRzm, d.Size);
            continue;
        }
        if (!Pause(app)) return;
        task.kud += 1;
        task.kudRzm += d.Size;
        const std::string folderLabel = f;
        app.bridge.SetProgressLabels(&folderLabel, d.Name);
        if (app.opt.UdalvKorzin) {
            UdalvKorzinu(app, path, &task);
        } else {
            ZapisatSboi(&task, path, Fs().DeleteFile(path));
        }
        ObnovProgress(app, d.Size);
    }
}

void CopyNovye(App& app, AListZadan& task, const std::string& s, const std::string& f, Rezhim mode,
               const SpisokFiles* dl, const SpisokFiles* sl) {
    if (!sl) return;
    const bool apply = mode == Rezhim::Primen;
    const bool onlyFiles = app.opt.CopyOnlyFiles;
    const NameIndex dest(dl);
    bool folderMade = onlyFiles;  // the destination folder is made once, before its first file
    for (const AListFiles& e : *sl) {
        if (apply && Stopped(app)) return;
        if (e.IsFolder()) {
            const SpisokFiles* match = dest.Folder(e.Name);
            const std::string from = apply ? Join(s, e.Name) : std::string();
            const std::string to = apply && !onlyFiles ? Join(f, e.Name) : f;
            CopyNovye(app, task, from, to, mode, onlyFiles ? dl : match, e.Papka.get());
            app.bridge.ProcessMessages();
            if (onlyFiles || match) continue;
            task.kei += 1;
            if (apply) SozdatPapku(app, to, true, from, &task);
            continue;
        }
        if (dest.Any(e.Name)) continue;
        if (!apply) {
            Count(app, task.kei, task.keiRzm, e.Size);
            continue;
        }
        if (!Pause(app)) return;
        const std::string pair = TekstPuti(s, f, true);
        app.bridge.SetProgressLabels(&pair, e.Name);
        if (e.Size < kBigFile) {
            if (!folderMade) SozdatPapku(app, f, true, s, &task);
            folderMade = true;
            if (CopyFail(app, task, DobavSlash(s), DobavSlash(f), e)) {
                task.kei += 1;
                task.keiRzm += e.Size;
            }
        } else {
            CopyBig(app, task, s, f, e, 1);
        }
        ObnovProgress(app, e.Size);
    }
}

void ZamenIzmen(App& app, AListZadan& task, const std::string& s, const std::string& f, Rezhim mode,
                const SpisokFiles* dl, const SpisokFiles* sl) {
    if (!sl) return;
    const bool apply = mode == Rezhim::Primen;
    const bool onlyFiles = app.opt.CopyOnlyFiles;
    const NameIndex dest(dl);
    for (const AListFiles& e : *sl) {
        if (apply && Stopped(app)) return;
        if (e.IsFolder()) {
            const SpisokFiles* match = dest.Folder(e.Name);
            const std::string from = apply ? Join(s, e.Name) : std::string();
            const std::string to = apply && !onlyFiles ? Join(f, e.Name) : f;
            ZamenIzmen(app, task, from, to, mode, match, e.Papka.get());
            app.bridge.ProcessMessages();
            if (apply && !match && !onlyFiles) {
                SozdatPapku(app, to, true, from, &task);
                KopirAtrib(from, to);
            }
            continue;
        }
        const AListFiles* d = dest.Any(e.Name);
        if (!d || (d->Mtime == e.Mtime && d->Size == e.Size)) continue;
        if (!apply) {
            Count(app, task.kzm, task.kzmRzm, e.Size);
            continue;
        }
        if (!Pause(app)) return;
        app.bridge.SetProgressLabels(nullptr, e.Name);
        if (e.Size < kBigFile) {
            const std::string source = onlyFiles ? e.Path() : Join(s, e.Name);
            const OpResult r = Fs().CopyFile(source, Join(f, e.Name), {});
            ZapisatSboi(&task, source, r);
            if (r.ok) {
                task.kzm += 1;
                task.kzmRzm += e.Size;
            }
        } else {
            CopyBig(app, task, s, f, e, 2);
        }
        ObnovProgress(app, e.Size);
    }
}

}  // namespace zd
