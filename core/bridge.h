// The engine's window onto the interface. The desktop program, the command-line tool and the
// tests each implement it. Every method may be called from any thread: an implementation with
// a UI thread hands the call over to it (and waits where a result is needed).
#pragma once

#include <functional>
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
    virtual void ProcessMessages() = 0;
    virtual void Beep(Sound sound) = 0;
    // A modal message box with caption, picture (0 neutral, 1 frightened, 2 laughing) and
    // buttons; true when Yes (or OK) was pressed.
    virtual bool MessageBox(const std::string& text, const std::string& caption, int picture,
                            Buttons buttons) = 0;
    // The Yes/No question before a run, over the analysed tasks it asks about: the user may
    // look at what each will do (their Plan) before answering. The tasks stay as they are
    // until the answer. Without a way to show them, the plain box.
    virtual bool AskRun(const std::string& text, const std::string& caption,
                        const std::vector<const AListZadan*>& /*tasks*/) {
        return MessageBox(text, caption, 0, Buttons::YesNo);
    }

    // History entry added or changed (the entry stays owned by the history list).
    virtual void HistoryAdded(AListZadany* entry, bool fromHistory) = 0;
    virtual void HistoryChanged(AListZadany* entry) = 0;
    virtual void TaskListRepaint() = 0;
    // A popup report was appended to the report queue.
    virtual void ReportQueued() = 0;

    // Progress displays: the progress window and the status-bar gauge.
    virtual bool ProgressWindowVisible() = 0;
    virtual bool GaugeVisible() = 0;
    virtual void ShowProgress() = 0;  // opens the display the options ask for
    virtual void HideProgressWindow() = 0;
    // Labels of the file being worked on; pair is left unchanged when null.
    virtual void SetProgressLabels(const std::string* pair, const std::string& file) = 0;
    // The percent into every visible display and the taskbar.
    virtual void SetProgressPercent(int percent) = 0;

    // A folder was created; folder trees showing its parent refresh.
    virtual void FolderAppeared(const std::string& path) = 0;
    virtual void EnableRunControls(bool enable) = 0;
    virtual bool MainWindowVisible() = 0;
    // Runs fn on the UI thread and returns when it has run (at once on the UI thread itself).
    virtual void RunOnUi(const std::function<void()>& fn) = 0;
    // Whether the sizes of configured tasks are shown anywhere (a task list); a run measures
    // them again afterwards only for such a reader.
    virtual bool ShowsTaskSizes() { return true; }
};

}  // namespace zd
