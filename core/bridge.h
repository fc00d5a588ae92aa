// The engine's window onto the interface. The desktop program, the command-line tool and the
// tests each implement what they use; the base does nothing.
//
// Two kinds of call. Notifications (progress, labels, history, reports, folders, repaints) may
// come from any thread, carry values or shared pointers and never wait: an implementation with
// a UI thread posts them to it. Questions (message boxes, RunOnUi) wait for their answer. What
// the displays show is not asked for: the interface publishes it in the run state
// (ProgressWindowShown, GaugeShown, MainWindowShown).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"

namespace zd {

enum class Sound { Information, Exclamation };

// Which buttons a message box offers.
enum class Buttons { Ok, YesNo };

class Bridge {
  public:
    virtual ~Bridge() = default;

    // Handles pending interface events once (a no-op off the UI thread).
    virtual void ProcessMessages() {}
    // Whether the calling thread is the interface's.
    virtual bool OnUiThread() const { return false; }
    // A modal message box with caption, picture (0 neutral, 1 frightened, 2 laughing) and
    // buttons; true when Yes (or OK) was pressed. Nobody answers a question here: no.
    virtual bool MessageBox(const std::string& /*text*/, const std::string& /*caption*/,
                            int /*picture*/, Buttons buttons) {
        return buttons == Buttons::Ok;
    }
    // Runs fn on the UI thread and returns when it has run (at once where there is none).
    virtual void RunOnUi(const std::function<void()>& fn) { fn(); }
    // The Yes/No question before a run, over the analysed tasks it asks about: the user may
    // look at what each will do (their Plan) before answering. The tasks stay as they are
    // until the answer. Without a way to show them, the plain box.
    virtual bool AskRun(const std::string& text, const std::string& caption,
                        const std::vector<const QueuedRun*>& /*tasks*/) {
        return MessageBox(text, caption, 0, Buttons::YesNo);
    }

    // Notifications.
    virtual void Beep(Sound) {}
    // A history entry was added or changed (the entry is also in the history list).
    virtual void HistoryAdded(const PLisZadany& /*entry*/, bool /*fromHistory*/) {}
    virtual void HistoryChanged(const PLisZadany& /*entry*/) {}
    virtual void TaskListRepaint() {}
    // A popup report was appended to the report queue.
    virtual void ReportQueued() {}
    virtual void ShowProgress() {}  // opens the display the options ask for
    virtual void HideProgressWindow() {}
    // Labels of the file being worked on by the run whose history row is run; the pair stays as
    // it is when absent. Frequent: a display may show only the latest of each run, but the
    // last one always.
    virtual void SetProgressLabels(const AListZadany* /*run*/, std::optional<std::string> /*pair*/,
                                   std::string /*file*/) {}
    // The percent into every visible display and the taskbar; as frequent as the labels.
    virtual void SetProgressPercent(int /*percent*/) {}
    // A folder was created; folder trees showing its parent refresh.
    virtual void FolderAppeared(std::string /*path*/) {}
    virtual void EnableRunControls(bool /*enable*/) {}
    // Sizes measured for a configured task after a run (task.OsnZadan): the window takes
    // them over and repaints its list. The configured task belongs to the UI thread; the
    // base (no UI thread) writes them at once.
    virtual void TaskMeasured(AListZadan* configured, std::int64_t sizeO, std::int64_t sizeK);

    // Whether the sizes of configured tasks are shown anywhere (a task list); a run measures
    // them again afterwards only for such a reader.
    virtual bool ShowsTaskSizes() { return false; }
};

// The configured task takes over the sizes a run measured for it.
inline void TakeSizes(AListZadan& configured, std::int64_t sizeO, std::int64_t sizeK) {
    configured.BilZadan = true;
    configured.SizeO = sizeO;
    configured.SizeK = sizeK;
}

inline void Bridge::TaskMeasured(AListZadan* configured, std::int64_t sizeO, std::int64_t sizeK) {
    TakeSizes(*configured, sizeO, sizeK);
}

}  // namespace zd
