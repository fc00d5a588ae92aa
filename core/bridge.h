// The engine's window onto the interface. The desktop program, the command-line tool and the
// tests each implement what they use; the base does nothing.
//
// The engine says what happened; each front end decides how to show it (which dialog, popup,
// sound or line), by its own rules and the options. What happens is the events of a run: its
// analysis, the question before it, its progress, a failure, its start and its end with its
// history entry; and those of a pass of the queue.
//
// Two kinds of call. Notifications (every event but the question) may come from any thread,
// carry values or shared pointers and never wait: an implementation with a UI thread posts
// what it shows to it. Questions (Ask, RunOnUi) wait for their answer. What the displays show
// is not asked for: the interface publishes it in the run state (ProgressWindowShown,
// GaugeShown, MainWindowShown).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/records.h"

namespace zd {

struct App;

// Who started a pass of the queue: the scheduler (no question is asked), the user, or the user
// repeating runs from the history (their entries are not selected as they are added).
enum class PassStart : std::uint8_t { Scheduled, ByUser, FromHistory };

// What the engine asks before it goes on.
enum class Question : std::uint8_t {
    Run,       // the Yes/No question before a run the user started, over the analysed tasks
    NewDrive,  // whether to mirror onto a drive the copy has not been on before
};

// Something that went wrong outside a run's list of failed entries, told as it happens.
enum class Fault : std::uint8_t {
    FolderNotCreated,    // a folder of the destination could not be made
    DataFileUnreadable,  // the data file is not in its format, or too big to be one
    DataFileNotSaved,    // the data file could not be written
};

// Whether switching warning windows off may silence the fault: a task list that was not saved
// is always told.
constexpr bool Silenceable(Fault fault) {
    return fault != Fault::DataFileNotSaved;
}

// A queued task was analysed: its counts say what its run would do.
struct RunAnalysed {
    const QueuedRun& run;
    const std::string& result;  // failed: why; else what it found, when it has nothing to do
    bool passed = true;         // false: it failed its pre-checks
};

// A run begins its walks: its history row was added, its text the pair and its size still -1.
struct RunStart {
    const QueuedRun& run;
    PLisZadany entry;  // its history row
    PassStart start = PassStart::Scheduled;
};

// What a run is doing, for the progress displays; each part is there only when it is told.
// Labels and percent are frequent: a display may show only the latest of each run, but the
// last one always.
struct RunProgress {
    // The pass's walks begin with much to do: open the display the options ask for.
    bool open = false;
    // The labels: the history row of the run they are of, the pair being worked on (absent:
    // the pair shown stays) and the file.
    const AListZadany* run = nullptr;
    std::optional<std::string> pair{};
    std::optional<std::string> file{};
    std::optional<int> percent{};  // of the pass's work, into every display and the taskbar
    // A folder the run made: folder trees showing its parent refresh.
    std::optional<std::string> folderMade{};
};

// A task's run has ended, with its history row final: either after the walks, or after its
// analysis alone (nothing to do, or it failed its pre-checks). The run's trees are still there.
struct RunEnd {
    const QueuedRun& run;
    // Its history row, with what was done; its Sboi what failed. After the analysis alone the
    // row is new (no RunStart came before).
    PLisZadany entry;
    std::string display{};  // the task's pair as texts show it
    std::string result{};   // after the analysis alone: what it found (the refusal, ...)
    std::string report{};   // the popup report of the run; empty: the run has none
    bool analysedOnly = false;
    PassStart start = PassStart::Scheduled;
    bool onlyTask = false;  // the only task of its pass
};

// A pass of the queue has run its tasks (in one-thread mode they have ended; otherwise each
// goes on in a thread of its own).
struct PassEnd {
    PassStart start = PassStart::Scheduled;
    std::string display;  // the pair of its last task, or the caller's text
    bool stopped = false;
    bool runsGoOn = false;  // the tasks go on in threads of their own
};

// The interface's thread, where it has one: what the engine needs to let it run and to hand
// work to it.
class UiThread {
  public:
    virtual ~UiThread() = default;

    // Handles pending interface events once (a no-op off the UI thread).
    virtual void ProcessMessages() {}
    // Whether the calling thread is the interface's.
    virtual bool OnUiThread() const { return false; }
    // Runs fn on the UI thread and returns when it has run (at once where there is none).
    virtual void RunOnUi(const std::function<void()>& fn) { fn(); }
};

// Whether a front end shows the sizes of configured tasks (a task list).
enum class TaskSizes : std::uint8_t { NotShown, Shown };

class Bridge : public UiThread {
  public:
    explicit Bridge(TaskSizes sizes = TaskSizes::NotShown) : sizes_(sizes) {}

    // The question. The answer: go on (true) or not. tasks are the analysed tasks a Run
    // question is about: the user may look at what each will do (their Plan) before answering;
    // they stay as they are until the answer. Nobody answers a question here: no.
    virtual bool Ask(App& /*app*/, Question /*question*/, const std::string& /*text*/,
                     const std::vector<const QueuedRun*>& /*tasks*/) {
        return false;
    }

    // Notifications, on the thread that works on the run.
    // text: the fault in the current language.
    virtual void Failure(App& /*app*/, Fault /*fault*/, const std::string& /*text*/) {}
    virtual void Analysed(App& /*app*/, const RunAnalysed& /*analysed*/) {}
    virtual void RunStarted(App& /*app*/, const RunStart& /*start*/) {}
    virtual void Progress(RunProgress /*progress*/) {}
    virtual void RunEnded(App& /*app*/, const RunEnd& /*end*/) {}
    virtual void PassEnded(App& /*app*/, const PassEnd& /*end*/) {}
    // A pass of the queue holds the controls that start runs (false), or lets them go.
    virtual void EnableRunControls(bool /*enable*/) {}
    // The scheduler took configured tasks out of the list: a task list shown resets.
    virtual void TaskListRepaint() {}

    // Sizes measured for a configured task after a run (task.OsnZadan): the window takes
    // them over and repaints its list. The configured task belongs to the UI thread; the
    // base (no UI thread) writes them at once.
    virtual void TaskMeasured(AListZadan* configured, std::int64_t sizeO, std::int64_t sizeK);
    // A run measures its configured task again afterwards only where the sizes are shown.
    bool ShowsTaskSizes() const { return sizes_ == TaskSizes::Shown; }

  private:
    TaskSizes sizes_;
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
