// The engine's bridge to the desktop program. Notifications from worker threads are posted to
// the UI thread and never wait; on the UI thread they are emitted at once. Labels and percent
// are gathered and reach the windows at most every kProgressEveryMs, the last value always.
// Labels are kept per run, so that runs going on at once each show their latest file.
// Questions (message boxes, RunOnUi) wait for the UI thread. The windows connect to the
// signals; Unconnected() names any that nobody listens to.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "core/options.h"
#include "ui/desktop_bridge.h"
#include "ui/dialogs.h"

class QWidget;

namespace zd {

class QtBridge final : public QObject, public DesktopBridge {
    Q_OBJECT
  public:
    static constexpr int kProgressEveryMs = 50;

    explicit QtBridge(DialogService& dialogs);

    void ProcessMessages() override;
    void Post(std::function<void()> fn) override;
    bool OnUiThread() const override;
    bool MessageBox(const std::string& text, const std::string& caption, int picture,
                    Buttons buttons) override;
    void RunOnUi(const std::function<void()>& fn) override;
    bool AskRun(const std::string& text, const std::string& caption,
                const std::vector<const QueuedRun*>& tasks) override;

    void Beep(Sound sound) override;
    void ReportQueued() override;
    void HideProgressWindow() override;

    // A run's history row is added when it starts, or when it ends after its analysis alone;
    // else it changes at the end. The windows then show what the desktop bridge decides.
    void RunStarted(App& app, const RunStart& start) override;
    void RunEnded(App& app, const RunEnd& end) override;
    void Progress(RunProgress progress) override;
    void EnableRunControls(bool enable) override;
    void TaskListRepaint() override;
    void TaskMeasured(AListZadan* configured, std::int64_t sizeO, std::int64_t sizeK) override;

    // A history row was added, by a run or from the journal.
    void HistoryAdded(const PLisZadany& entry, bool fromHistory);

    // The window message boxes are shown over; none when unset.
    std::function<QWidget*()> dialogParent;
    // The run question with what each task will do; unset, the plain Yes/No box. runOptions:
    // those of the run that asks, null outside a run.
    std::function<bool(QWidget* parent, const QString& text, const QString& caption,
                       const std::vector<const QueuedRun*>& tasks, const Options* runOptions)>
        askRun;
    DialogService& dialogs() { return dialogs_; }
    // The signals nobody is connected to (every one should be).
    QStringList Unconnected() const;

  signals:
    void historyAdded(const zd::PLisZadany& entry, bool fromHistory);
    void historyChanged(const zd::PLisZadany& entry);
    void taskListRepaint();
    void reportQueued();
    void showProgress();
    void hideProgressWindow();
    // The labels of the run whose history row is run; pair absent: the pair shown stays.
    void progressLabels(const zd::AListZadany* run, const std::optional<std::string>& pair,
                        const std::string& file);
    void progressPercent(int percent);
    void folderAppeared(const std::string& path);
    void enableRunControls(bool enable);
    void taskMeasured(zd::AListZadan* configured, qint64 sizeO, qint64 sizeK);

  private:
    // The newest labels of one run not yet shown.
    struct Labels {
        const AListZadany* run;
        std::optional<std::string> pair;  // the newest pair given, if any
        std::string file;
    };
    // Labels and percent not yet shown.
    struct Pending {
        std::vector<Labels> labels;  // one per run, in the order the runs first reported
        std::optional<int> percent;
    };

    // Runs the posted calls in their order, on the UI thread.
    Q_INVOKABLE void RunPosted();
    // Records the labels and percent of a progress and makes sure a delivery is due.
    void Gather(RunProgress progress);
    void DeliverProgress();

    DialogService& dialogs_;
    QElapsedTimer sinceEvents_;
    QTimer progressTimer_;
    // Posted calls go through a queue of our own, so that the hand-over between threads is
    // plain to see (for ThreadSanitizer too): the toolkit's event carries no data.
    std::mutex postedMutex_;
    std::deque<std::function<void()>> posted_;  // under postedMutex_
    std::mutex pendingMutex_;
    Pending pending_;     // under pendingMutex_
    bool armed_ = false;  // under pendingMutex_: a delivery is due
};

}  // namespace zd
