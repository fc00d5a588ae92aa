#include "tests/support/fakes.h"

#include <utility>

namespace zd::test {

void FakeBridge::Record(std::string event) {
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
}

void FakeBridge::ProcessMessages() {
    ++processed;
    if (onProcess && std::this_thread::get_id() == owner_) onProcess();
}

void FakeBridge::Beep(Sound sound) {
    Record(sound == Sound::Information ? "beep:info" : "beep:exclamation");
}

bool FakeBridge::MessageBox(const std::string& text, const std::string& caption, int picture,
                            Buttons buttons) {
    std::lock_guard lock(mutex_);
    boxes_.push_back({text, caption, picture, buttons});
    events_.push_back(buttons == Buttons::Ok ? "box:ok" : "box:yesno");
    if (buttons == Buttons::Ok || answers.empty()) return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

void FakeBridge::HistoryAdded(const PLisZadany& entry, bool fromHistory) {
    Record("history+:" + entry->Puti + (fromHistory ? ":fromHistory" : ""));
}

void FakeBridge::HistoryChanged(const PLisZadany& entry) {
    Record("history=:" + entry->Puti);
}
void FakeBridge::TaskListRepaint() {
    Record("repaint");
}
void FakeBridge::ReportQueued() {
    Record("report");
}

void FakeBridge::ShowProgress() {
    if (run) run->ProgressWindowShown = true;
    Record("progress:show");
}

void FakeBridge::HideProgressWindow() {
    if (run) run->ProgressWindowShown = false;
    Record("progress:hide");
}

void FakeBridge::SetProgressLabels(const AListZadany* labelled, std::optional<std::string> pair,
                                   std::string file) {
    {
        std::lock_guard lock(mutex_);
        labelRuns_.insert(labelled);
    }
    Record("labels:" + (pair ? *pair : std::string("-")) + "|" + file);
}

std::set<const AListZadany*> FakeBridge::LabelRuns() {
    std::lock_guard lock(mutex_);
    return labelRuns_;
}

void FakeBridge::SetProgressPercent(int percent) {
    lastPercent = percent;
}
void FakeBridge::FolderAppeared(std::string path) {
    Record("folder:" + path);
}
void FakeBridge::EnableRunControls(bool enable) {
    Record(enable ? "controls:on" : "controls:off");
}

void FakeBridge::RunOnUi(const std::function<void()>& fn) {
    std::lock_guard lock(uiMutex_);
    fn();
}

std::vector<std::string> FakeBridge::TakeEvents() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
}

std::vector<FakeBridge::Box> FakeBridge::TakeBoxes() {
    std::lock_guard lock(mutex_);
    return std::exchange(boxes_, {});
}

}  // namespace zd::test
