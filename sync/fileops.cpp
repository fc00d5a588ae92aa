#include "sync/fileops.h"

#include <chrono>

#include "core/app_state.h"
#include "core/formatting.h"
#include "sync/scan.h"
#include "sync/versions.h"

namespace zd {

namespace {

std::string WithoutSlash(const std::string& path) {
    if (path.size() > 1 && path.back() == '/') return path.substr(0, path.size() - 1);
    return path;
}

// Copies source to target, recording a failure; true on success.
bool Copy(App& app, QueuedRun& task, const std::string& source, const std::string& target) {
    const CopyOptions options = RunCopyOptions(task);
    const OpResult r = app.fs.CopyFile(source, target, options);
    RecordCopyFailure(&task, source, target, r);
    return r.ok;
}

}  // namespace

void ZapisatSboi(QueuedRun* task, const std::string& path, const OpResult& r) {
    if (!task || r.ok || r.cancelled) return;
    task->Sboi.push_back({path, r.operation, r.text});
}

void RecordCopyFailure(QueuedRun* task, const std::string& source, const std::string& target,
                       const OpResult& r) {
    const bool reading =
        r.operation == "open" || r.operation == "readlink" || r.operation == "copy";
    ZapisatSboi(task, reading ? source : target, r);
}

CopyOptions RunCopyOptions(const QueuedRun& task) {
    CopyOptions options;
    options.links = task.Links.get();
    options.setModes = task.copyFs.keepsModes;
    return options;
}

CopyOptions ReplacingOptions(QueuedRun& task, const std::string& target) {
    CopyOptions options = RunCopyOptions(task);
    if (task.Versions) task.Versions->KeepReplaced(options, target);
    return options;
}

bool CopyFail(App& app, QueuedRun& task, const std::string& s, const std::string& f,
              const AListFiles& e) {
    const std::string t = f + e.Name;
    if (!app.Opt().CopyOnlyFiles) return Copy(app, task, s + e.Name, t);
    const auto target = app.fs.Stat(t);
    if (!target) return Copy(app, task, e.Path(), t);
    const auto source = app.fs.Stat(e.Path());
    if (!source) return false;
    if (source->MtimeKey() == target->MtimeKey() && source->size == target->size) return false;
    std::string base, ext;
    RazdelitImya(PoslKomponent(e.Path()), base, ext);
    for (unsigned n = 1;; ++n) {
        const std::string numbered = f + base + "_" + std::to_string(n) + ext;
        if (!app.fs.Exists(numbered)) return Copy(app, task, e.Path(), numbered);
    }
}

bool UdalvKorzinu(App& app, const std::string& path, QueuedRun* task) {
    const OpResult r = app.fs.MoveToTrash(WithoutSlash(path));
    ZapisatSboi(task, path, r);
    return r.ok;
}

bool UdalitFail(App& app, const std::string& path, std::int64_t size, QueuedRun& task) {
    if (task.Versions && task.Versions->Keep(path, size)) return true;
    if (app.Opt().UdalvKorzin) return UdalvKorzinu(app, path, &task);
    const OpResult r = app.fs.DeleteFile(path);
    ZapisatSboi(&task, path, r);
    return r.ok;
}

bool UdalPapku(App& app, const std::string& path, QueuedRun* task) {
    const bool ok = app.fs.DeleteTree(WithoutSlash(path));
    if (!ok) ZapisatSboi(task, path, OpResult::Failure("delete folder", ENOTEMPTY));
    return ok;
}

void SozdatPapku(App& app, const std::string& path, bool refresh, const std::string& model,
                 QueuedRun* task) {
    if (app.fs.IsFolder(path)) return;
    const OpResult r = app.fs.CreateFolders(path);
    if (!r.ok) {
        ZapisatSboi(task, path, r);
        app.bridge.Failure(app, Fault::FolderNotCreated,
                           app.strtab(kMsgCouldNotCreate) + ": " + "\n\n" + kPad15 + r.text);
        return;
    }
    if (!model.empty()) KopirAtrib(app, model, path);
    if (refresh) app.bridge.Progress({.folderMade = path});
}

void KopirAtrib(App& app, const std::string& from, const std::string& to) {
    app.fs.CopyAttributes(from, to);
}

void ObnovProgress(App& app, std::int64_t bytes) {
    const std::int64_t done = app.run.RazmerSdelano += bytes;
    const std::int64_t total = app.run.RazmerVsego;
    // With nothing to count (only empty files or folders) the gauge stays where it is at 0 %:
    // reaching 100 % would close the progress window of a multi-threaded run too early.
    int percent = 0;
    if (total > 0)
        percent = static_cast<int>(static_cast<double>(done) / static_cast<double>(total) * 100);
    percent = std::clamp(percent, 0, 100);
    app.run.ProcentSdelano = percent;
    if (app.run.ProgressShown()) app.bridge.Progress({.percent = percent});
    // Also without a display: the interface's timers and clicks go on during a run.
    app.bridge.ProcessMessages();
}

TThread_CopyFile::TThread_CopyFile(App& app, std::string otcfz, std::string kdcfz,
                                   const AListFiles& azfoz, QueuedRun& azzadanz, CopyKind ctscz)
    : app_(app),
      otcfz_(std::move(otcfz)),
      kdcfz_(std::move(kdcfz)),
      azfoz_(azfoz),
      azzadanz_(azzadanz),
      ctscz_(ctscz) {
    app_.run.CopyFileGotov = false;
    if (!thread_.Start(InRun(app_, [this] { Copy(); }))) Copy();
}

TThread_CopyFile::~TThread_CopyFile() = default;

void TThread_CopyFile::Wait() {
    // Not ZhdatMs: its 50 ms steps, spun through, would hold every big file up to 50 ms
    // past its end and keep a core busy meanwhile.
    std::unique_lock lock(doneMutex_);
    auto lastReport = std::chrono::steady_clock::now();
    while (!doneCv_.wait_for(lock, std::chrono::milliseconds(20), [this] { return Done(); })) {
        lock.unlock();
        ReportBytes(lastReport);
        app_.bridge.ProcessMessages();
        lock.lock();
    }
    lock.unlock();
    // The walk counts the whole file once it has ended: the part reported meanwhile goes back.
    app_.run.RazmerSdelano -= reported_;
    thread_.Join();
}

// The bytes copied so far reach the gauge, at most about 20 times a second.
void TThread_CopyFile::ReportBytes(std::chrono::steady_clock::time_point& last) {
    const auto now = std::chrono::steady_clock::now();
    if (now - last < std::chrono::milliseconds(50)) return;
    last = now;
    const std::int64_t copied = copied_.load(std::memory_order_relaxed);
    if (copied == reported_) return;
    ObnovProgress(app_, copied - reported_);
    reported_ = copied;
}

void TThread_CopyFile::Copy() {
    // The copy ends, and the walk stops waiting, however Run ends.
    struct Ender {
        TThread_CopyFile& copy;
        ~Ender() { copy.End(); }
    };
    const Ender ender{*this};
    Run();
}

void TThread_CopyFile::Run() {
    SozdatPapku(app_, kdcfz_, true, otcfz_, &azzadanz_);
    const std::string source = app_.Opt().CopyOnlyFiles ? azfoz_.Path() : otcfz_ + azfoz_.Name;
    const std::string target = kdcfz_ + azfoz_.Name;
    // Also a new file: in copy-only-files mode it takes the place of one of its name.
    CopyOptions options = ReplacingOptions(azzadanz_, target);
    options.cancel = [this] { return !app_.run.SyncIdet || app_.run.PrervatVse; };
    options.progress = [this](std::int64_t done) {
        copied_.store(done, std::memory_order_relaxed);
    };
    const OpResult r = app_.fs.CopyFile(source, target, options);
    if (r.cancelled) {
        app_.run.RazmerVsego -= azfoz_.Size;
        ObnovProgress(app_, 0);
    } else {
        RecordCopyFailure(&azzadanz_, source, target, r);
        if (r.ok && ctscz_ == CopyKind::New) {
            azzadanz_.kei += 1;
            azzadanz_.keiRzm += azfoz_.Size;
        } else if (r.ok && ctscz_ == CopyKind::Changed) {
            azzadanz_.kzm += 1;
            azzadanz_.kzmRzm += azfoz_.Size;
        }
    }
}

void TThread_CopyFile::End() {
    app_.run.CopyFileGotov = true;
    {
        std::lock_guard lock(doneMutex_);
        done_.store(true, std::memory_order_release);
    }
    doneCv_.notify_all();
}

}  // namespace zd
