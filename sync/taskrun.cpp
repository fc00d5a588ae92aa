#include "sync/taskrun.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/filesystem.h"
#include "core/formatting.h"
#include "core/hard_links.h"
#include "core/history.h"
#include "core/run_thread.h"
#include "core/utf.h"
#include "platform/folder_guards.h"
#include "platform/tree_anchor.h"
#include "sync/copy_fit.h"
#include "sync/drive_check.h"
#include "sync/fileops.h"
#include "sync/pair_scan.h"
#include "sync/queue.h"
#include "sync/scan.h"
#include "sync/versions.h"
#include "sync/walks.h"

namespace zd {

namespace {

CheckResult Refuse(CheckFailure failure, std::string path = {}, std::string detail = {}) {
    CheckResult r;
    r.failure = failure;
    r.path = std::move(path);
    r.detail = std::move(detail);
    return r;
}

// A side that failed the pre-checks has no size to show.
void MarkFailedSide(QueuedRun& task, const CheckResult& check) {
    if (!check.Passed()) (check.OnSourceSide() ? task.SizeO : task.SizeK) = -1;
}

// Whether the folder holds an entry that a run mirrors (what the scan lists, the size limit
// keeps and filter does not exclude).
bool MirrorsSomething(const App& app, const std::string& path, const ScanFilter& filter) {
    const auto entries = app.fs.ListFolder(path).entries;
    return std::any_of(entries.begin(), entries.end(), [&](const DirEntry& e) {
        return Mirrored(app.Opt(), e) &&
               !filter.Excludes(path, e.name, e.kind == EntryKind::Folder);
    });
}

ExcludeRules RulesOfTask(const App& app, const TaskSettings& task) {
    return RulesFor(app.Opt().excludePatterns, task.excludePatterns);
}

// Measures the queued task's folders on this thread; the configured task takes the sizes
// over on the interface thread, which owns it.
void MeasureForOrigin(App& app, QueuedRun& task) {
    std::int64_t a = 0, b = 0;
    ObnovRazmery(app, task, a, b);
    app.bridge.TaskMeasured(task.OsnZadan, task.SizeO, task.SizeK);
}

// After a run with nothing done: re-measure the configured task and take its sizes over.
void RemeasureOrigin(App& app, QueuedRun& task) {
    if ((task.SizeO >= 0 && task.SizeK >= 0) || !task.OsnZadan) return;
    MeasureForOrigin(app, task);
}

const SpisokFiles* SourceList(const App& app, const QueuedRun& task) {
    return app.Opt().CopyOnlyFiles ? task.LisOnlyF.get() : task.LisO.get();
}

// The three walks over the task's trees in counting or listing mode, counting into counts.
void CountingWalks(App& app, const QueuedRun& task, Rezhim mode, QueuedRun& counts) {
    const SpisokFiles* sl = SourceList(app, task);
    if (!app.Opt().NeUdal) UdalLishnie(app, counts, {}, mode, task.LisK.get(), sl);
    CopyNovye(app, counts, {}, {}, mode, task.LisK.get(), sl);
    ZamenIzmen(app, counts, {}, {}, mode, task.LisK.get(), sl);
}

// "left out by size = N (bytes)": the files the size limit kept out although they differ.
std::string LeftOutText(const App& app, const QueuedRun& t) {
    return app.strtab(kStrLeftOut) + " = " + std::to_string(t.leftOut) +
           FormatRazmerSkob(app, t.leftOutBytes);
}

// "excluded = N": the entries of the source its patterns left out.
std::string ExcludedText(const App& app, const QueuedRun& t) {
    return app.strtab(kStrExcluded) + " = " + std::to_string(t.excluded);
}

// "kept in versions = N (bytes)": what the run moved into the versions folder.
std::string KeptText(const App& app, const VersionKeeper& v) {
    return app.strtab(kStrKeptVersions) + " = " + std::to_string(v.Count()) +
           FormatRazmerSkob(app, v.Bytes());
}

// Said once per run: some entry could not go into the versions folder (why, for the first).
std::string UnkeptNotice(const App& app, const QueuedRun& t) {
    if (!t.Versions || t.Versions->Unkept().empty()) return {};
    return app.strtab(kMsgVersionsNotKept) + " (" + t.Versions->Unkept() + ")";
}

std::string Counts(const App& app, const QueuedRun& t) {
    std::string text = "  -  " + app.strtab(kStrDeleted) + " = " + std::to_string(t.kud) +
                       FormatRazmerSkob(app, t.kudRzm) + ", " + app.strtab(kStrAdded) + " = " +
                       std::to_string(t.kei) + FormatRazmerSkob(app, t.keiRzm) + ", " +
                       app.strtab(kStrReplaced) + " = " + std::to_string(t.kzm) +
                       FormatRazmerSkob(app, t.kzmRzm);
    if (t.leftOut > 0) text += ", " + LeftOutText(app, t);
    if (t.excluded > 0) text += ", " + ExcludedText(app, t);
    if (t.Versions && t.Versions->Count() > 0) text += ", " + KeptText(app, *t.Versions);
    return text;
}

// Lists both trees whole, the source into its flat list as well, each by its own thread; the
// destination copy's is listed last as far as RazmerSkan goes, as if scanned one after the
// other. False when either top folder cannot be listed.
bool ScanWhole(App& app, QueuedRun& task, const std::string& source, const std::string* dest,
               const ExcludeRules& rules) {
    App* a = &app;
    std::int64_t destBytes = 0;
    SpisokSboev destFailures;
    bool destWhole = true;
    ScanFilter copyFilter;
    if (dest && !task.deleteExcluded) copyFilter = {&rules, *dest};
    const auto scanDest = [a, &task, dest, &destBytes, &destFailures, &destWhole, &copyFilter] {
        destWhole = SkanPapki(*a, *dest, *task.LisK, nullptr, true, &destFailures, copyFilter);
        destBytes = a->run.RazmerSkan;
    };
    RunThread destScan;
    const bool destAside = dest && destScan.Start(InRun(app, scanDest));
    const bool sourceWhole = SkanPapki(app, source, *task.LisO, task.LisOnlyF.get(), false,
                                       &task.Sboi, {&rules, source}, &task.excluded);
    FitToCopy(app.fs, task.copyFs, source, *task.LisOnlyF, nullptr, task.Sboi);
    if (app.Opt().CopyRandonFiles && app.Opt().CopyRandonFilesPap) PeremeshatSpisok(*task.LisOnlyF);
    if (destAside) destScan.Join();
    if (dest && !destAside) scanDest();  // no thread to be had: one after the other
    if (dest) app.run.RazmerSkan = destBytes;
    task.Sboi.insert(task.Sboi.end(), destFailures.begin(), destFailures.end());
    return sourceWhole && destWhole;
}

// Lists both sides; folders that cannot be listed go into the task's failures. A mirror keeps
// only what its walks act on; copy-only-files mode needs the whole source for its flat list.
// When either side cannot be listed at all, both trees are emptied: nothing is done.
void ScanBoth(App& app, QueuedRun& task, const PutiZadachi& paths) {
    for (auto* list : {&task.LisO, &task.LisOnlyF, &task.LisK}) {
        if (!*list) *list = std::make_unique<SpisokFiles>();
        (*list)->clear();
    }
    const std::string& dest = paths.kopiya;
    const std::string* copy = app.fs.IsFolder(dest) ? &dest : nullptr;
    const ExcludeRules rules = RulesOfTask(app, task);
    const ScanExclusions exclusions{&rules, task.deleteExcluded, &task.excluded};
    const bool whole = app.Opt().CopyOnlyFiles
                           ? ScanWhole(app, task, paths.otkuda, copy, rules)
                           : SkanParu(app, paths.otkuda, copy, *task.LisO, *task.LisK, task.Sboi,
                                      &task.copyFs, exclusions);
    if (!whole) {
        for (auto* list : {&task.LisO, &task.LisOnlyF, &task.LisK})
            (*list)->clear();
    }
}

// Whether path lies below folder.
bool Below(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.starts_with(DobavSlash(folder));
}

// At the end of a run that completed without a failure: the versions of the copy past the
// task's days, and the oldest beyond its cap, go. Never those of the run itself.
void PruneAfterRun(App& app, const QueuedRun& task) {
    if (task.keepVersionsDays <= 0 || !app.run.SyncIdet || app.run.PrervatVse || !task.Sboi.empty())
        return;
    const auto versions = VersionsFolder(task, task.Puti, app.Opt().CopyOnlyFiles);
    if (!versions || !app.fs.IsFolder(*versions)) return;
    const std::string current = task.Versions ? PoslKomponent(task.Versions->RunFolder()) : "";
    PruneVersions(app, *versions, app.clock.Now(), task.keepVersionsDays,
                  task.versionsCapMb * 1024 * 1024, current);
}

}  // namespace

std::string NormalPath(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= path.size()) {
        const std::size_t slash = std::min(path.find('/', i), path.size());
        const std::string part = path.substr(i, slash - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = slash + 1;
    }
    std::string out = path.starts_with('/') ? "/" : "";
    for (std::size_t k = 0; k < parts.size(); ++k)
        out += (k ? "/" : "") + parts[k];
    return out;
}

PutiZadachi RealnyePuti(const TaskSettings& task) {
    const auto real = [](const std::string& path) { return RealFolder(path).value_or(path); };
    const std::string otkuda = NormalPath(task.Otkuda);
    PutiZadachi p;
    p.otkuda = real(otkuda);
    p.kuda = real(NormalPath(task.Kuda));
    const std::string name = PoslKomponent(otkuda);
    p.kopiya = name.empty() ? p.kuda : real(DobavSlash(p.kuda) + name);
    return p;
}

bool CopyNests(const PutiZadachi& p) {
    return p.kopiya == p.otkuda || Below(p.kopiya, p.otkuda) || Below(p.otkuda, p.kopiya);
}

CheckResult ProverkaZadan(App& app, const TaskSettings& task, const PutiZadachi& p) {
    using enum CheckFailure;
    if (task.Otkuda.empty() || task.Otkuda[0] != '/') return Refuse(SourceNotAbsolute);
    if (task.Kuda.empty() || task.Kuda[0] != '/') return Refuse(DestNotAbsolute);
    const std::int64_t free = app.fs.FreeSpace(p.kuda);
    if (free < 1) return Refuse(NoFreeSpace);
    if (!app.fs.IsFolder(p.otkuda)) return Refuse(SourceMissing);
    const std::string& dest = p.kopiya;
    if (zd::CopyNests(p)) return Refuse(CheckFailure::CopyNests);
    // An empty source beside a filled copy is most likely a drive that is not mounted:
    // mirroring it would wipe the whole copy. Entries the run ignores do not count; a source
    // that cannot be listed is named as missing.
    const ExcludeRules rules = RulesOfTask(app, task);
    const ScanFilter copyFilter{task.deleteExcluded ? nullptr : &rules, dest};
    if (!MirrorsSomething(app, p.otkuda, {&rules, p.otkuda}) &&
        MirrorsSomething(app, dest, copyFilter)) {
        const bool unreadable = !app.fs.ListFolder(p.otkuda).ok();
        return Refuse(unreadable ? SourceMissing : SourceEmpty);
    }
    if (CheckResult drive = DriveRefusal(app, DriveFolder(app, p)); !drive.Passed()) return drive;
    if (app.run.RazmerSkan + 99999 >= free)
        return Refuse(NotEnoughSpace, app.fs.MountPointOf(task.Kuda));
    if (app.fs.IsFolder(dest)) return {};
    const OpResult r = app.fs.CreateFolders(dest);
    // The system's reason goes with it (a folder the user may not write, a full disk).
    if (!r.ok) return Refuse(CopyNotMade, dest, r.text);
    UdalPapku(app, dest);
    return {};
}

std::string TekstProverki(const App& app, const CheckResult& check) {
    switch (check.failure) {
        case CheckFailure::None:
            return {};
        case CheckFailure::SourceNotAbsolute:
            return app.strtab(kMsgNoSourcePath);
        case CheckFailure::DestNotAbsolute:
            return app.strtab(kMsgNoDestinationPath);
        case CheckFailure::NoFreeSpace:
            return app.strtab(kMsgNoBackupDrive);
        case CheckFailure::SourceMissing:
            return app.strtab(kMsgNoSourceFolder);
        case CheckFailure::CopyNests:
            return app.strtab(kMsgCopyIntoItself);
        case CheckFailure::SourceEmpty:
            return app.strtab(kMsgSourceEmpty);
        case CheckFailure::DriveNotMounted:
            return app.strtab(kMsgDriveNotMounted) + "  " + check.path;
        case CheckFailure::OtherDrive:
            return app.strtab(kMsgOtherDrive) + "  " + check.path;
        case CheckFailure::NotEnoughSpace:
            return app.strtab(kMsgOnTheDrive) + "  " + check.path + "  " +
                   app.strtab(kMsgNotEnoughSpace);
        case CheckFailure::CopyNotMade:
            return app.strtab(kMsgCannotCreateFolder) + "  " + check.path +
                   (check.detail.empty() ? "" : ": " + check.detail);
        case CheckFailure::CopyBusy:
            return app.strtab(kMsgCopyInUse);
    }
    return {};
}

namespace {

std::string& WrittenFolder(const App& app, PutiZadachi& p) {
    return app.Opt().CopyOnlyFiles ? p.kuda : p.kopiya;
}

// Takes the lock that keeps a second run (another thread or process) out of the folder this run
// writes into, for the whole run, and holds that folder and the source open for it; false when
// another run holds the lock. A missing copy is made for the lock and goes again with it unless
// the run keeps it.
CheckResult HoldCopy(App& app, QueuedRun& task, PutiZadachi p) {
    const std::string& folder = WrittenFolder(app, p);
    const bool made = !app.fs.IsFolder(folder) && app.fs.CreateFolders(folder).ok;
    task.Zamok = LockFolder(folder, made);
    if (!task.Zamok) return Refuse(CheckFailure::CopyBusy);
    task.HeldSource = TreeAnchor::Hold(p.otkuda);
    task.HeldCopy = TreeAnchor::Hold(folder);
    // A copy that is not there (a dry run makes none) is not held: nothing is written into it.
    const bool copyHeld = task.HeldCopy || !app.fs.IsFolder(folder);
    if (!task.HeldSource) return Refuse(CheckFailure::SourceMissing);
    if (!copyHeld) return Refuse(CheckFailure::CopyNotMade, folder);
    return {};
}

void LetGo(QueuedRun& task) {
    task.HeldSource.reset();
    task.HeldCopy.reset();
    task.Zamok.reset();
}

// The paths the run was analysed with: those of the folders it holds.
PutiZadachi HeldPaths(const App& app, const QueuedRun& task) {
    PutiZadachi p = task.Puti;
    if (task.HeldSource) p.otkuda = task.HeldSource->path();
    if (task.HeldCopy) WrittenFolder(app, p) = task.HeldCopy->path();
    return p;
}

// AnalizZadan without the observer; false when the task failed its pre-checks.
bool Analyse(App& app, QueuedRun& task, const std::string& display, std::string& result) {
    task.Sboi.clear();
    task.leftOut = 0;
    task.leftOutBytes = 0;
    task.excluded = 0;
    task.replacedBytes = 0;
    task.Puti = RealnyePuti(task);
    const PutiZadachi& p = task.Puti;
    task.Proverka = ProverkaZadan(app, task, p);
    MarkFailedSide(task, task.Proverka);
    if (task.Proverka.Passed()) task.Proverka = HoldCopy(app, task, p);
    if (!task.Proverka.Passed()) {
        result = TekstProverki(app, task.Proverka);
        LetGo(task);
        task.kud = task.kei = task.kzm = 0;
        task.kudRzm = task.keiRzm = task.kzmRzm = 0;
        task.pshl = false;
        return false;
    }
    app.run.AppendPutiZapuska("   " + display);
    // Temporaries of a killed run: the copy's are dropped by its scan, Kuda's here.
    if (app.Opt().CopyOnlyFiles) app.fs.RemoveStaleTemps(p.kuda);
    task.copyFs = app.fs.Traits(DriveFolder(app, p), true);
    ScanBoth(app, task, p);
    CountingWalks(app, task, Rezhim::Schet, task);
    task.pshl = task.kud + task.kei + task.kzm > 300 || app.run.RazmerVsego > 30000000;
    if (task.kud + task.kei + task.kzm != 0) return true;
    RememberDrive(app, task);
    RemeasureOrigin(app, task);
    if (task.leftOut > 0) {
        result = LeftOutText(app, task);
    } else if (task.SizeO == task.SizeK && task.Sboi.empty()) {
        result = app.strtab(kMsgFoldersIdentical);
    }
    return true;
}

}  // namespace

PlanZadan PlanZadachi(App& app, const QueuedRun& task) {
    QueuedRun listed;  // counts what the analysis counted again: only its plan is kept
    CountingWalks(app, task, Rezhim::Plan, listed);
    return std::move(listed.Plan);
}

bool AnalizZadan(App& app, QueuedRun& task, const std::string& display, std::string& result) {
    const bool passed = Analyse(app, task, display, result);
    app.bridge.Analysed(app, {.run = task, .result = result, .passed = passed});
    return passed;
}

void SyncZadan(App& app, QueuedRun& task, PassStart start) {
    const TDateTime began = app.clock.Now();
    const auto owned = UbratIzOcheredi(app, &task);  // kept alive until the run ends
    if (app.run.PrervatVse) return;
    const std::string d = TekstPuti(task.Otkuda, task.Kuda, true);
    const PLisZadany h = DobavZadany(app, d, task.Otkuda, task.Kuda, -1, -1.0, began);
    task.historyRow = h.get();
    app.bridge.RunStarted(app, {.run = task, .entry = h, .start = start});
    app.bridge.ProcessMessages();
    const SpisokFiles* sl = SourceList(app, task);
    const SpisokFiles* dl = task.LisK.get();
    const std::int32_t nud = task.kud, nei = task.kei, nzm = task.kzm;
    task.kud = task.kei = task.kzm = 0;
    task.kudRzm = task.keiRzm = task.kzmRzm = 0;
    task.kudPap = task.keiPap = 0;
    std::int64_t deleted = 0, copied = 0;
    TDateTime duration = 0;
    std::string r, report;
    if (nud + nei + nzm > 0) {
        app.run.SyncIdet = true;
        task.Links = std::make_shared<HardLinks>();
        const PutiZadachi p = HeldPaths(app, task);
        if (task.keepVersionsDays > 0) {
            PutiZadachi written = p;
            task.Versions = std::make_shared<VersionKeeper>(
                app, WrittenFolder(app, written), VersionsFolder(task, p, app.Opt().CopyOnlyFiles),
                began);
        }
        const std::string s = DobavSlash(p.otkuda);
        std::string f = p.kopiya;
        if (app.Opt().CopyOnlyFiles) {
            f = DobavSlash(p.kuda);
        } else {
            SozdatPapku(app, f, true, {}, &task);
            if (task.Zamok) task.Zamok->Keep();
        }
        if (app.Opt().NeUdal || nud <= 0 || app.run.PrervatVse) {
            task.kud = 0;
        } else {
            UdalLishnie(app, task, f, Rezhim::Primen, dl, sl);
        }
        if (app.run.SyncIdet && nei > 0 && !app.run.PrervatVse) {
            CopyNovye(app, task, s, f, Rezhim::Primen, dl, sl);
        } else {
            task.kei = 0;
        }
        if (app.run.SyncIdet && nzm > 0 && !app.run.PrervatVse) {
            ZamenIzmen(app, task, s, f, Rezhim::Primen, dl, sl);
        } else {
            task.kzm = 0;
        }
        if (!app.Opt().CopyOnlyFiles) {
            KopirAtributyPapok(app, s, f, sl);
            KopirAtrib(app, s, f);
        }
        duration = app.clock.Now() - began;
        deleted = task.kudRzm;
        copied = task.keiRzm + task.kzmRzm;
        report = OtchetSync(app, &task, began, d, {}, deleted, copied, duration,
                            app.run.SyncOstanovlena || app.run.PrervatVse);
        r = app.run.SyncIdet ? d : d + "  -  " + app.strtab(kMsgRunAborted);
        if (app.run.SyncIdet && !app.run.PrervatVse) RememberDrive(app, task);
    }
    if (deleted + copied == 0) {
        RemeasureOrigin(app, task);
        // A run that was interrupted, failed somewhere, made or removed a folder, or left out
        // files that differ never claims the folders are identical.
        const bool clean = app.run.SyncIdet && task.Sboi.empty() &&
                           task.kudPap + task.keiPap == 0 && task.leftOut == 0;
        if (task.SizeO == task.SizeK && clean) r = d + "  -  " + app.strtab(kMsgFoldersIdentical);
    }
    r += Counts(app, task);
    if (const std::string notice = UnkeptNotice(app, task); !notice.empty()) r += "  -  " + notice;
    // Said once per run: no file failed for the permission bits it could not keep.
    if (!task.copyFs.keepsModes && task.kei + task.kzm > 0)
        r += "  -  " + app.strtab(kStrModesNotKept) + " (" + task.copyFs.name + ")";
    {
        std::lock_guard lock(app.listMutex);
        h->Sboi = task.Sboi;
        if (task.Versions) {
            h->kept = task.Versions->Count();
            h->keptBytes = task.Versions->Bytes();
        }
    }
    PruneAfterRun(app, task);
    ZavershZadany(app, h, r, deleted + copied, duration);
    app.bridge.RunEnded(app, {.run = task,
                              .entry = h,
                              .display = d,
                              .result = {},
                              .report = report,
                              .analysedOnly = false,
                              .start = start,
                              .onlyTask = false});
    app.bridge.ProcessMessages();
    OsvoboditSpisok(task.LisO);
    OsvoboditSpisok(task.LisOnlyF);
    OsvoboditSpisok(task.LisK);
    LetGo(task);
    task.Links.reset();
    task.Versions.reset();
    if (task.OsnZadan && app.bridge.ShowsTaskSizes()) MeasureForOrigin(app, task);
}

std::string OtchetSync(App& app, const QueuedRun* task, TDateTime when, const std::string& display,
                       const std::string& result, std::int64_t deleted, std::int64_t copied,
                       TDateTime duration, bool interrupted) {
    std::string header;
    if (task && task->HasDate()) {
        header = TekstDataVremyaPolnyi(app, when);
    } else if (task) {
        // A weekly task's report names the day and the time of day it ran.
        header = app.strtab(kStrToday) + " " + app.strtab(55 + DayOfWeekIso(when)) + " " +
                 FormatHhNnSs(when, app.fmt.timeSep);
    }
    if (interrupted) header += "  -  " + app.strtab(kStrAborted);
    std::string text = "<b>" + header + "<br>" + display + "</b>" + "<br>";
    // Failed operations come first, so that the 255-character cut never hides them.
    if (task && !task->Sboi.empty()) {
        text += "<b>" + app.strtab(kStrErrorCount) + ": " + std::to_string(task->Sboi.size()) +
                "</b><br>";
    }
    // Next, that some entries could not be kept as versions (the history row says why).
    if (task && task->Versions && !task->Versions->Unkept().empty())
        text += app.strtab(kMsgVersionsNotKept) + "<br>";
    if (deleted + copied > 0 && task) {
        text += "<br>" + app.strtab(kStrRunTook) + ": " + FormatHhNnSs(duration, app.fmt.timeSep);
        // The lines name files: the folders made or removed are counted on a line of their own.
        if (deleted > 0) {
            text += "<br>" + app.strtab(kStrFilesDeleted) + " = " +
                    std::to_string(task->kud - task->kudPap) + "  ( " + FormatRazmer(app, deleted) +
                    " )";
        }
        if (copied > 0) {
            text += "<br>" + app.strtab(kStrFilesCopied) + " = " +
                    std::to_string(task->kei - task->keiPap) + " / " + std::to_string(task->kzm) +
                    "  ( " + FormatRazmer(app, copied) + " )";
        }
        if (task->Versions && task->Versions->Count() > 0)
            text += "<br>" + KeptText(app, *task->Versions);
        if (task->keiPap + task->kudPap > 0) {
            text += "<br>" + app.strtab(kStrFoldersMadeRemoved) + " = " +
                    std::to_string(task->keiPap) + " / " + std::to_string(task->kudPap);
        }
    } else {
        text = "<b>" + text + "</b>" + "<br>" + result;
    }
    return Utf8Left(text, 255);
}

void ObnovRazmery(App& app, QueuedRun& task, std::int64_t& sourceTotal, std::int64_t& destTotal) {
    task.SizeO = 0;
    task.SizeK = 0;
    const PutiZadachi& p = task.Puti;
    MarkFailedSide(task, ProverkaZadan(app, task, p));
    // What the task's patterns leave out is not counted on either side: the sizes compare what
    // the task mirrors.
    const ExcludeRules rules = RulesOfTask(app, task);
    if (task.SizeO >= 0 && app.fs.IsFolder(p.otkuda)) {
        task.SizeO = RazmerPapki(app, p.otkuda, {&rules, p.otkuda});
        sourceTotal += task.SizeO;
    }
    if (task.SizeK >= 0 && app.fs.IsFolder(p.kopiya)) {
        task.SizeK = RazmerPapki(app, p.kopiya, {&rules, p.kopiya});
        destTotal += task.SizeK;
    }
}

void ObnovRazmery(App& app, AListZadan& task, std::int64_t& sourceTotal, std::int64_t& destTotal) {
    QueuedRun run;
    static_cast<TaskSettings&>(run) = task;
    run.Puti = RealnyePuti(task);
    ObnovRazmery(app, run, sourceTotal, destTotal);
    task.SizeO = run.SizeO;
    task.SizeK = run.SizeK;
}

}  // namespace zd
