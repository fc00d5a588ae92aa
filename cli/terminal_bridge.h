// The engine's bridge for a terminal: notices and failures on stderr, a progress line that
// rewrites itself, and the yes/no question asked on stdin.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "core/bridge.h"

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

    void ProcessMessages() override {}
    void Beep(Sound) override {}
    bool MessageBox(const std::string& text, const std::string& caption, int picture,
                    Buttons buttons) override;
    void HistoryAdded(AListZadany*, bool) override {}
    void HistoryChanged(AListZadany*) override {}
    void TaskListRepaint() override {}
    void ReportQueued() override {}
    bool ProgressWindowVisible() override { return progressShown_; }
    bool GaugeVisible() override { return false; }
    void ShowProgress() override { progressShown_ = settings_.progressLine; }
    void HideProgressWindow() override;
    void SetProgressLabels(const std::string* pair, const std::string& file) override;
    void SetProgressPercent(int percent) override;
    void FolderAppeared(const std::string&) override {}
    void EnableRunControls(bool) override {}
    bool MainWindowVisible() override { return false; }
    void RunOnUi(const std::function<void()>& fn) override;
    // The tool shows no task list: the folders are not measured again after a run.
    bool ShowsTaskSizes() override { return false; }

    // Whether a question was answered no.
    bool Declined() const { return declined_; }
    // Writes a line to stderr, clearing the progress line first.
    void Notice(const std::string& line);

  private:
    bool Ask(const std::string& text);
    void DrawProgress(bool force);  // under mutex_
    void ClearProgress();           // under mutex_

    const TerminalSettings settings_;
    std::atomic<bool> progressShown_;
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
