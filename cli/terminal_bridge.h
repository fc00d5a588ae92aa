// The engine's bridge for a terminal: notices and failures on stderr, a progress line that
// rewrites itself, and the yes/no questions asked on stdin.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "core/bridge.h"
#include "core/runstate.h"

namespace zd::cli {

class ReportCollector;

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
    // Where analysed and ended runs are reported, while there is one (none: null).
    void Collect(ReportCollector* collector) { collector_ = collector; }

    // Put to the user when the settings say so, else answered yes.
    bool Ask(App& app, Question question, const std::string& text,
             const std::vector<const QueuedRun*>& tasks) override;
    // Faults, a lone task with nothing to do and a pass's end in one thread: a notice each.
    void Failure(App& app, Fault fault, const std::string& text) override;
    void Analysed(App& app, const RunAnalysed& analysed) override;
    void RunEnded(App& app, const RunEnd& end) override;
    void PassEnded(App& app, const PassEnd& end) override;
    // The file and percent on the progress line, while the run's progress display is on.
    void Progress(RunProgress progress) override;
    // Clears the progress line; the run's progress display is off from here.
    void HideProgressWindow();
    void RunOnUi(const std::function<void()>& fn) override;

    // Whether a question was answered no.
    bool Declined() const { return declined_; }
    // Writes a line to stderr, clearing the progress line first.
    void Notice(const std::string& line);

  private:
    // The run's progress display is on when there is a progress line.
    void ShowProgress();
    bool Prompt(const std::string& text);
    void DrawProgress(bool force);  // under mutex_
    void ClearProgress();           // under mutex_

    const TerminalSettings settings_;
    RunState* run_ = nullptr;
    std::atomic<bool> declined_{false};
    std::atomic<ReportCollector*> collector_{nullptr};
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
