/*
 * Carries calls made on engine threads over to the UI thread and turns them into Qt signals or
 * dialogs. Notifications go through Post, which queues them for RunPosted; questions go through
 * RunOnUi, which also posts but blocks until the answer is there. Labels and percent take a slower
 * path: Gather merges them under a mutex, and a single-shot timer lets DeliverProgress emit the
 * newest values. The object has to live on the UI thread, because its own thread is what
 * OnUiThread compares against.
 */
#include "ui/qt_bridge.h"

#include <QApplication>
#include <QMetaMethod>
#include <QThread>
#include <algorithm>
#include <condition_variable>

#include "ui/qstr.h"

namespace zd {

namespace {

// Hot loops call ProcessMessages for every file; the interface runs at most this often.
constexpr qint64 kEventsEveryMs = 20;

}  // namespace

QtBridge::QtBridge(DialogService& dialogs) : DesktopBridge(TaskSizes::Shown), dialogs_(dialogs) {
    sinceEvents_.start();
    progressTimer_.setSingleShot(true);
    progressTimer_.setInterval(kProgressEveryMs);
    connect(&progressTimer_, &QTimer::timeout, this, &QtBridge::DeliverProgress);
}

bool QtBridge::OnUiThread() const {
    return QThread::currentThread() == thread();
}

// The caller sleeps until the UI thread has run fn, so it must not hold a lock that fn or the
// calls queued before it need. Because of that wait, fn may capture the caller's locals by
// reference.
void QtBridge::RunOnUi(const std::function<void()>& fn) {
    if (OnUiThread()) {
        fn();
        return;
    }
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    Post([&] {
        fn();
        // Notifying under the lock keeps the waiter from returning and destroying cv while
        // notify_one still uses it.
        std::lock_guard lock(m);
        done = true;
        cv.notify_one();
    });
    std::unique_lock lock(m);
    // The predicate covers both a spurious wake-up and fn finishing before the wait begins.
    cv.wait(lock, [&] { return done; });
}

// On the UI thread fn runs at once, ahead of calls still queued by workers.
void QtBridge::Post(std::function<void()> fn) {
    if (OnUiThread()) {
        fn();
        return;
    }
    bool first = false;
    {
        std::lock_guard lock(postedMutex_);
        first = posted_.empty();
        posted_.push_back(std::move(fn));
    }
    // Only the call that finds the queue empty schedules a run, since RunPosted drains everything:
    // three posts in a row cost one event.
    if (first) QMetaObject::invokeMethod(this, "RunPosted", Qt::QueuedConnection);
}

void QtBridge::RunPosted() {
    // One at a time: a call that processes events may run the next ones itself.
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard lock(postedMutex_);
            if (posted_.empty()) return;
            call = std::move(posted_.front());
            // Taken off the queue and run with the mutex released, so that workers can post
            // meanwhile and a nested RunPosted neither deadlocks nor repeats this call.
            posted_.pop_front();
        }
        call();
    }
}

void QtBridge::ProcessMessages() {
    if (!OnUiThread() || sinceEvents_.elapsed() < kEventsEveryMs) return;
    QCoreApplication::processEvents();
    // Restarted after the events, so the time spent handling them does not count towards the
    // pause.
    sinceEvents_.restart();
}

bool QtBridge::MessageBox(const std::string& text, const std::string& caption, int picture,
                          Buttons buttons) {
    Answer a = Answer::No;
    RunOnUi([&] {
        QWidget* parent = dialogParent ? dialogParent() : nullptr;
        a = dialogs_.Show(parent, Q(text), Q(caption), picture,
                          buttons == Buttons::Ok ? BoxButtons::Ok : BoxButtons::YesNo);
    });
    return a == Answer::Yes || a == Answer::Ok;
}

bool QtBridge::AskRun(const std::string& text, const std::string& caption,
                      const std::vector<const QueuedRun*>& tasks) {
    if (!askRun) return MessageBox(text, caption, 0, Buttons::YesNo);
    bool yes = false;
    // Has to be read before the hop, as inside the lambda it would be asked on the UI thread.
    const Options* run = RunOptions::Current();  // this thread's run
    RunOnUi([&] {
        QWidget* parent = dialogParent ? dialogParent() : nullptr;
        yes = askRun(parent, Q(text), Q(caption), tasks, run);
    });
    return yes;
}

void QtBridge::Beep(Sound) {
    Post([] { QApplication::beep(); });
}

void QtBridge::HistoryAdded(const PLisZadany& entry, bool fromHistory) {
    // The entry is copied into the call, which may run after the caller's reference is gone.
    Post([this, entry, fromHistory] { emit historyAdded(entry, fromHistory); });
}

void QtBridge::RunStarted(App& /*app*/, const RunStart& start) {
    HistoryAdded(start.entry, start.start == PassStart::FromHistory);
}

void QtBridge::RunEnded(App& app, const RunEnd& end) {
    if (end.analysedOnly) {
        HistoryAdded(end.entry, end.start == PassStart::FromHistory);
    } else {
        // Posted before the base class acts, so the history signal precedes anything it posts from
        // the same thread.
        Post([this, entry = end.entry] { emit historyChanged(entry); });
    }
    DesktopBridge::RunEnded(app, end);
}

void QtBridge::ReportQueued() {
    Post([this] { emit reportQueued(); });
}

void QtBridge::HideProgressWindow() {
    Post([this] { emit hideProgressWindow(); });
}

void QtBridge::EnableRunControls(bool enable) {
    Post([this, enable] { emit enableRunControls(enable); });
}

void QtBridge::TaskListRepaint() {
    Post([this] { emit taskListRepaint(); });
}

void QtBridge::TaskMeasured(AListZadan* configured, std::int64_t sizeO, std::int64_t sizeK) {
    // Only the pointer is queued; the task must outlive the delivery if a receiver dereferences
    // it.
    Post([this, configured, sizeO, sizeK] { emit taskMeasured(configured, sizeO, sizeK); });
}

void QtBridge::Progress(RunProgress progress) {
    if (progress.open) Post([this] { emit showProgress(); });
    if (progress.folderMade)
        Post([this, path = std::move(*progress.folderMade)] { emit folderAppeared(path); });
    // Gathered last because the progress is moved away here.
    if (progress.file || progress.percent) Gather(std::move(progress));
}

void QtBridge::Gather(RunProgress progress) {
    {
        std::lock_guard lock(pendingMutex_);
        if (progress.file) {
            std::vector<Labels>& labels = pending_.labels;
            const AListZadany* run = progress.run;
            auto it = std::find_if(labels.begin(), labels.end(),
                                   [run](const Labels& l) { return l.run == run; });
            if (it == labels.end()) it = labels.insert(it, Labels{run, {}, {}});
            // A missing pair keeps the earlier one: pair A with file 1, then file 2 alone, is
            // delivered as pair A with file 2.
            if (progress.pair) it->pair = std::move(progress.pair);
            it->file = std::move(*progress.file);
        }
        if (progress.percent) pending_.percent = progress.percent;
        // A delivery already due will take these values along; restarting the timer instead would
        // keep postponing it under steady progress.
        if (armed_) return;
        armed_ = true;
    }
    // Posted because a QTimer may only be started from its own thread.
    Post([this] { progressTimer_.start(); });
}

void QtBridge::DeliverProgress() {
    Pending p;
    {
        std::lock_guard lock(pendingMutex_);
        // Emptying and disarming under one lock means a later update arms a new delivery. The
        // signals go out unlocked, as a slot may report progress itself.
        p = std::exchange(pending_, {});
        armed_ = false;
    }
    for (const Labels& l : p.labels)
        emit progressLabels(l.run, l.pair, l.file);
    if (p.percent) emit progressPercent(*p.percent);
}

QStringList QtBridge::Unconnected() const {
    QStringList names;
    const QMetaObject* meta = metaObject();
    // Starting at methodOffset leaves out the signals inherited from QObject.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.methodType() == QMetaMethod::Signal && !isSignalConnected(m))
            names << QString::fromLatin1(m.name());
    }
    return names;
}

}  // namespace zd
