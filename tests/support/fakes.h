// A recording bridge and a settable clock for engine tests.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/app.h"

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

// Records every call; message boxes answer from a script (yes when it runs out).
class FakeBridge : public Bridge {
  public:
    struct Box {
        std::string text, caption;
        int picture;
        Buttons buttons;
    };

    void ProcessMessages() override;
    void Beep(Sound sound) override;
    bool MessageBox(const std::string& text, const std::string& caption, int picture,
                    Buttons buttons) override;
    void HistoryAdded(const PLisZadany& entry, bool fromHistory) override;
    void HistoryChanged(const PLisZadany& entry) override;
    void TaskListRepaint() override;
    void ReportQueued() override;
    void ShowProgress() override;
    void HideProgressWindow() override;
    void SetProgressLabels(std::optional<std::string> pair, std::string file) override;
    void SetProgressPercent(int percent) override;
    void FolderAppeared(std::string path) override;
    void EnableRunControls(bool enable) override;
    void RunOnUi(const std::function<void()>& fn) override;
    bool ShowsTaskSizes() override { return true; }

    // Returns what was recorded so far and clears it.
    std::vector<std::string> TakeEvents();
    std::vector<Box> TakeBoxes();

    // The run whose progress-window flag ShowProgress and HideProgressWindow set, as the
    // window would; none when unset.
    RunState* run = nullptr;
    std::atomic<int> processed{0};
    std::atomic<int> lastPercent{-1};
    std::deque<bool> answers;  // scripted answers of the question dialog
    // Called from ProcessMessages, so a test can act "while the interface runs".
    std::function<void()> onProcess;

  private:
    void Record(std::string event);
    std::mutex mutex_;
    std::recursive_mutex uiMutex_;  // RunOnUi calls run one at a time, as on a UI thread
    std::vector<std::string> events_;
    std::vector<Box> boxes_;
};

}  // namespace zd::test
