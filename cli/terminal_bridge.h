// The engine's bridge for a terminal: notices and failures on stderr, a progress line that
// rewrites itself, and the yes/no question asked on stdin.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "core/bridge.h"
#include "core/runstate.h"

namespace zd::cli {

struct TerminalSettings {
    bool quiet = false;         // no notices, no progress line
    bool progressLine = false;  // stderr is a terminal that shows a progress line
    bool askUser = false;       // questions are put to the user on stdin
    // True once the run should stop; an open question is then answered no.
    std::function<bool()> stopRequested;
};

class TerminalBridge final : public Bridge {
  public:
    explicit TerminalBridge(TerminalSettings settings);

    // The run whose progress-window flag the progress line stands for; it is shown from
    // the start when there is a progress line.
    void Attach(RunState& run);

    bool MessageBox(const std::string& text, const std::string& caption, int picture,
                    Buttons buttons) override;
    void ShowProgress() override;
    void HideProgressWindow() override;
    void SetProgressLabels(const AListZadany* run, std::optional<std::string> pair,
                           std::string file) override;
    void SetProgressPercent(int percent) override;
    void RunOnUi(const std::function<void()>& fn) override;

    // Whether a question was answered no.
    bool Declined() const { return declined_; }
    // Writes a line to stderr, clearing the progress line first.
    void Notice(const std::string& line);

  private:
    bool Ask(const std::string& text);
    void DrawProgress(bool force);  // under mutex_
    void ClearProgress();           // under mutex_

    const TerminalSettings settings_;
    RunState* run_ = nullptr;
    std::atomic<bool> declined_{false};
    std::mutex mutex_;  // stderr and the progress state
    std::recursive_mutex uiMutex_;
    std::string file_;
    int percent_ = 0;
    bool lineDrawn_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

// The text of a dialog without the blank padding of its lines, blank lines dropped.
std::string PlainText(const std::string& dialogText);

}  // namespace zd::cli
