// A recording bridge and a settable clock for engine tests (with the real file system, which
// most tests hand to their App).
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/app.h"
#include "platform/linux_filesystem.h"
#include "ui/desktop_bridge.h"

namespace zd::test {

class FakeClock final : public Clock {
  public:
    explicit FakeClock(TDateTime now = 45000.5) : now_(now) {}
    TDateTime Now() const override { return now_.load(); }
    // Every read of the tick advances it, so waits end without sleeping.
    std::uint32_t TickMs() const override { return tick_.fetch_add(step_); }
    void Set(TDateTime now) { now_ = now; }
    void SetTickStep(std::uint32_t step) { step_ = step; }
    void SetTick(std::uint32_t tick) { tick_ = tick; }

  private:
    std::atomic<TDateTime> now_;
    mutable std::atomic<std::uint32_t> tick_{0};
    std::atomic<std::uint32_t> step_{10};
};

// The file system a test hands to its App: the real one, or another the test puts in its place
// for one case (Use before the run starts).
class SwitchFs final : public FileSystem {
  public:
    void Use(FileSystem* fs) { target_ = fs ? fs : &real_; }

    DirListing ListFolder(const std::string& f) override { return target_->ListFolder(f); }
    std::optional<FileInfo> Stat(const std::string& p) override { return target_->Stat(p); }
    OpResult CopyFile(const std::string& s, const std::string& t, const CopyOptions& o) override {
        return target_->CopyFile(s, t, o);
    }
    OpResult DeleteFile(const std::string& p) override { return target_->DeleteFile(p); }
    bool DeleteTree(const std::string& p) override { return target_->DeleteTree(p); }
    OpResult CreateFolders(const std::string& p) override { return target_->CreateFolders(p); }
    OpResult CopyAttributes(const std::string& f, const std::string& t) override {
        return target_->CopyAttributes(f, t);
    }
    OpResult MoveToTrash(const std::string& p) override { return target_->MoveToTrash(p); }
    OpResult MoveAside(const std::string& f, const std::string& t) override {
        return target_->MoveAside(f, t);
    }
    std::int64_t FreeSpace(const std::string& p) override { return target_->FreeSpace(p); }
    std::string MountPointOf(const std::string& p) override { return target_->MountPointOf(p); }
    int RemoveStaleTemps(const std::string& f) override { return target_->RemoveStaleTemps(f); }
    FsTraits Traits(const std::string& f, bool w) override { return target_->Traits(f, w); }

  private:
    LinuxFileSystem real_;
    FileSystem* target_ = &real_;
};

// The desktop's bridge that records every call; message boxes answer from a script (yes when it
// runs out). What the desktop shows for the engine's events is decided as in the window.
class FakeBridge : public DesktopBridge {
  public:
    struct Box {
        std::string text, caption;
        int picture;
        Buttons buttons;
    };

    explicit FakeBridge(TaskSizes sizes = TaskSizes::Shown) : DesktopBridge(sizes) {}

    void ProcessMessages() override;
    void Beep(Sound sound) override;
    bool MessageBox(const std::string& text, const std::string& caption, int picture,
                    Buttons buttons) override;
    void ReportQueued() override;
    void HideProgressWindow() override;
    void Analysed(App& app, const RunAnalysed& analysed) override;
    void RunStarted(App& app, const RunStart& start) override;
    void Progress(RunProgress progress) override;
    void RunEnded(App& app, const RunEnd& end) override;
    void EnableRunControls(bool enable) override;
    void RunOnUi(const std::function<void()>& fn) override;

    // Returns what was recorded so far and clears it.
    std::vector<std::string> TakeEvents();
    std::vector<Box> TakeBoxes();
    // The runs (history rows) the progress labels so far named.
    std::set<const AListZadany*> LabelRuns();

    // The run whose progress-window flag ShowProgress and HideProgressWindow set, as the
    // window would; none when unset.
    RunState* run = nullptr;
    std::atomic<int> processed{0};
    std::atomic<int> lastPercent{-1};
    std::deque<bool> answers;  // scripted answers of the question dialog
    // Called from ProcessMessages on the thread that made the bridge, so a test can act "while
    // the interface runs" (the window, too, runs only on its own thread).
    std::function<void()> onProcess;
    // Called with each analysis and run end, on the thread that works on the run, while the
    // run's counts and trees are still there.
    std::function<void(const RunAnalysed&)> onAnalysed;
    std::function<void(const RunEnd&)> onRunEnded;

  private:
    void Record(std::string event);

    const std::thread::id owner_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::recursive_mutex uiMutex_;  // RunOnUi calls run one at a time, as on a UI thread
    std::vector<std::string> events_;
    std::vector<Box> boxes_;
    std::set<const AListZadany*> labelRuns_;
};

// A history row as a run adds it, told through app's bridge: size -1 for a run that goes on
// (its start), else one that ended after its analysis.
PLisZadany AddRunRow(App& app, const std::string& text, const std::string& otkuda,
                     const std::string& kuda, std::int64_t size, TDateTime duration,
                     TDateTime start);
// Completes the row as the end of its run does, told through app's bridge.
void FinishRunRow(App& app, const PLisZadany& entry, const std::string& text, std::int64_t size,
                  TDateTime duration);

}  // namespace zd::test
