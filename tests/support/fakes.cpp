/*
 * Stands in for the desktop side of the application and keeps a record of what it was asked to do.
 * Most calls become a short text in one ordered list, message boxes are also kept whole, and tests
 * take both lists out to compare them. Hooks let a test act in the middle of a run; they are
 * called after the event is recorded and with mutex_ released, so they may read the record
 * themselves. The two functions at the end change the history first and then tell the bridge, as a
 * run would, so that rows can be made without copying anything.
 */
#include "tests/support/fakes.h"

#include <utility>

#include "core/history.h"

namespace zd::test {

void FakeBridge::Record(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

// Calls from every thread are counted, but the hook runs only on the thread held in owner_.
void FakeBridge::ProcessMessages() {
    ++processed;
    if (onProcess && std::this_thread::get_id() == owner_) onProcess();
}

void FakeBridge::Beep(Sound sound) {
    Record(sound == Sound::Information ? "beep:info" : "beep:exclamation");
}

// Answers are used up by yes/no boxes only, and once none are left the reply is yes. With answers
// holding a single false, an Ok box returns true and leaves it there, the first yes/no box returns
// false and the next one true.
bool FakeBridge::MessageBox(const std::string& text, const std::string& caption, int picture,
                            Buttons buttons) {
    std::lock_guard lock(mutex_);
    boxes_.push_back({text, caption, picture, buttons});
    // Added directly and not through Record, which would take mutex_ a second time.
    events_.push_back(buttons == Buttons::Ok ? "box:ok" : "box:yesno");
    if (buttons == Buttons::Ok || answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

void FakeBridge::ReportQueued() {
    Record("report");
}

void FakeBridge::HideProgressWindow() {
    if (run) run->ProgressWindowShown = false;
    Record("progress:hide");
}

void FakeBridge::Analysed(App& /*app*/, const RunAnalysed& analysed) {
    Record(std::string("analysed:") + (analysed.passed ? "passed" : "refused"));
    if (onAnalysed) onAnalysed(analysed);
}

void FakeBridge::RunStarted(App& /*app*/, const RunStart& start) {
    Record("started:" + start.entry->Puti +
           (start.start == PassStart::FromHistory ? ":fromHistory" : ""));
}

// One message may carry several changes, recorded in a fixed order: window, labels, folder. A file
// without a pair gives "labels:-|" and its name; a pair without a file leaves no event.
void FakeBridge::Progress(RunProgress progress) {
    if (progress.open) {
        if (run) run->ProgressWindowShown = true;
        Record("progress:show");
    }
    if (progress.file) {
        {
            // The inner block releases the lock before Record takes it again.
            std::lock_guard lock(mutex_);
            labelRuns_.insert(progress.run);
        }
        Record("labels:" + progress.pair.value_or("-") + "|" + *progress.file);
    }
    // Only the latest percentage is kept and no event is made.
    if (progress.percent) lastPercent = *progress.percent;
    if (progress.folderMade) Record("folder:" + *progress.folderMade);
}

void FakeBridge::RunEnded(App& app, const RunEnd& end) {
    Record((end.analysedOnly ? "ended after analysis:" : "ended:") + end.entry->Puti);
    if (onRunEnded) onRunEnded(end);
    // Comes last, so onRunEnded runs before the base class deals with the end.
    DesktopBridge::RunEnded(app, end);
}

std::set<const AListZadany*> FakeBridge::LabelRuns() {
    std::lock_guard lock(mutex_);
    return labelRuns_;
}

void FakeBridge::EnableRunControls(bool enable) {
    Record(enable ? "controls:on" : "controls:off");
}

// Runs fn on the calling thread, one at a time. As uiMutex_ is separate from mutex_, fn may cause
// events to be recorded.
void FakeBridge::RunOnUi(const std::function<void()>& fn) {
    std::lock_guard lock(uiMutex_);
    fn();
}

// Empties the list too, so the next call returns only what came after this one.
std::vector<std::string> FakeBridge::TakeEvents() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

std::vector<FakeBridge::Box> FakeBridge::TakeBoxes() {
    std::lock_guard lock(mutex_);
    return std::exchange(boxes_, {});
}

// A negative size makes a row that is still running and announces its start; FinishRunRow can
// complete it later. With zero or more the row is complete at once, and its end is announced as
// one after analysis only.
PLisZadany AddRunRow(App& app, const std::string& text, const std::string& otkuda,
                     const std::string& kuda, std::int64_t size, TDateTime duration,
                     TDateTime start) {
    const PLisZadany entry = DobavZadany(app, text, otkuda, kuda, size, duration, start);
    const QueuedRun run;
    if (size < 0) {
        app.bridge.RunStarted(app, {.run = run, .entry = entry, .start = PassStart::Scheduled});
    } else {
        app.bridge.RunEnded(app, {.run = run, .entry = entry, .analysedOnly = true});
    }
    return entry;
}

void FinishRunRow(App& app, const PLisZadany& entry, const std::string& text, std::int64_t size,
                  TDateTime duration) {
    // The entry has to be completed first, because the bridge and its hooks read it when they are
    // told of the end.
    ZavershZadany(app, entry, text, size, duration);
    const QueuedRun run;
    app.bridge.RunEnded(app, {.run = run, .entry = entry});
}

}  // namespace zd::test
