/*
 * Carries the engine's calls to the thread the bridge lives in and brings the answers back. Nearly
 * every method wraps its work in a lambda and passes it to RunOnUi, directly or through Call or
 * Ask, and returns only when that work is done. ProcessMessages is the exception: it acts only
 * when called on the UI thread itself.
 */
#include "tasks/qt_bridge.h"

#include <QApplication>
#include <QThread>

#include "tasks/qstr.h"

namespace zd {

namespace {

// Hot loops call ProcessMessages for every file; the interface runs at most this often.
constexpr qint64 kEventsEveryMs = 20;

}  // namespace

QtBridge::QtBridge(DialogService& dialogs) : dialogs_(dialogs) {
    // Started here so that elapsed() is valid from the first ProcessMessages call.
    sinceEvents_.start();
}

bool QtBridge::OnUiThread() const {
    // thread() is the thread the bridge belongs to, so the bridge has to be created on the UI
    // thread or moved there.
    return QThread::currentThread() == thread();
}

// On the UI thread fn is called directly, since a blocking queued call to one's own thread would
// deadlock. A worker waits until fn has run, which is why capturing by reference is sound here and
// in the callers. It must not hold a lock that fn needs, or both threads wait for ever.
void QtBridge::RunOnUi(const std::function<void()>& fn) {
    if (OnUiThread()) {
        fn();
    } else {
        QMetaObject::invokeMethod(
            this, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
    }
}

bool QtBridge::Ask(const std::function<bool()>& query) {
    // An unset query is answered on the calling thread without a trip to the UI thread.
    if (!query) return false;
    bool answer = false;
    RunOnUi([&] { answer = query(); });
    return answer;
}

void QtBridge::ProcessMessages() {
    if (!OnUiThread() || sinceEvents_.elapsed() < kEventsEveryMs) return;
    QCoreApplication::processEvents();
    // Restarted after the events are handled, so the 20 ms count from the end of that work and a
    // slow handler does not use up the interval.
    sinceEvents_.restart();
}

void QtBridge::Beep(Sound) {
    Call([] { QApplication::beep(); });
}

bool QtBridge::MessageBox(const std::string& text, const std::string& caption, int picture,
                          Buttons buttons) {
    // Stays No unless the dialog service gives another answer; Yes and Ok both count as agreement.
    Answer a = Answer::No;
    RunOnUi([&] {
        QWidget* parent = hooks.dialogParent ? hooks.dialogParent() : nullptr;
        a = dialogs_.Show(parent, Q(text), Q(caption), picture,
                          buttons == Buttons::Ok ? BoxButtons::Ok : BoxButtons::YesNo);
    });
    return a == Answer::Yes || a == Answer::Ok;
}

bool QtBridge::AskRun(const std::string& text, const std::string& caption,
                      const std::vector<const AListZadan*>& tasks) {
    // The fallback box shows the same text and caption but leaves out the task list.
    if (!hooks.askRun) return MessageBox(text, caption, 0, Buttons::YesNo);
    bool yes = false;
    RunOnUi([&] {
        QWidget* parent = hooks.dialogParent ? hooks.dialogParent() : nullptr;
        yes = hooks.askRun(parent, Q(text), Q(caption), tasks);
    });
    return yes;
}

void QtBridge::HistoryAdded(AListZadany* entry, bool fromHistory) {
    Call([&] {
        if (hooks.historyAdded) hooks.historyAdded(entry, fromHistory);
    });
}

void QtBridge::HistoryChanged(AListZadany* entry) {
    Call([&] {
        if (hooks.historyChanged) hooks.historyChanged(entry);
    });
}

void QtBridge::TaskListRepaint() {
    Call([&] {
        if (hooks.taskListRepaint) hooks.taskListRepaint();
    });
}

void QtBridge::ReportQueued() {
    Call([&] {
        if (hooks.reportQueued) hooks.reportQueued();
    });
}

bool QtBridge::ProgressWindowVisible() {
    return Ask(hooks.progressWindowVisible);
}
bool QtBridge::GaugeVisible() {
    return Ask(hooks.gaugeVisible);
}
bool QtBridge::MainWindowVisible() {
    return Ask(hooks.mainWindowVisible);
}

void QtBridge::ShowProgress() {
    Call([&] {
        if (hooks.showProgress) hooks.showProgress();
    });
}

void QtBridge::HideProgressWindow() {
    Call([&] {
        if (hooks.hideProgressWindow) hooks.hideProgressWindow();
    });
}

// The pointer and the string are passed on uncopied, so a hook that needs them after it returns
// has to keep its own copies.
void QtBridge::SetProgressLabels(const std::string* pair, const std::string& file) {
    Call([&] {
        if (hooks.setProgressLabels) hooks.setProgressLabels(pair, file);
    });
}

// The percent is handed on as it comes; keeping it in range is left to the receiver.
void QtBridge::SetProgressPercent(int percent) {
    Call([&] {
        if (hooks.setProgressPercent) hooks.setProgressPercent(percent);
    });
}

void QtBridge::FolderAppeared(const std::string& path) {
    Call([&] {
        if (hooks.folderAppeared) hooks.folderAppeared(path);
    });
}

void QtBridge::EnableRunControls(bool enable) {
    Call([&] {
        if (hooks.enableRunControls) hooks.enableRunControls(enable);
    });
}

}  // namespace zd
