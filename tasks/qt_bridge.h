// The engine's bridge to the desktop program. Calls from worker threads are handed to the UI
// thread (and waited for); the windows plug their reactions in through Hooks.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <functional>

#include "core/bridge.h"
#include "tasks/dialogs.h"

class QWidget;

namespace zd {

class QtBridge final : public QObject, public Bridge {
    Q_OBJECT
  public:
    // What the windows do for the engine; every hook runs on the UI thread. Unset hooks do
    // nothing (queries answer false).
    struct Hooks {
        std::function<void(AListZadany*, bool)> historyAdded;
        std::function<void(AListZadany*)> historyChanged;
        std::function<void()> taskListRepaint;
        std::function<void()> reportQueued;
        std::function<bool()> progressWindowVisible;
        std::function<bool()> gaugeVisible;
        std::function<bool()> mainWindowVisible;
        std::function<void()> showProgress;
        std::function<void()> hideProgressWindow;
        std::function<void(const std::string*, const std::string&)> setProgressLabels;
        std::function<void(int)> setProgressPercent;
        std::function<void(const std::string&)> folderAppeared;
        std::function<void(bool)> enableRunControls;
        std::function<QWidget*()> dialogParent;
        // The run question; unset, the plain Yes/No box.
        std::function<bool(QWidget* parent, const QString& text, const QString& caption,
                           const std::vector<const AListZadan*>& tasks)>
            askRun;
    };

    explicit QtBridge(DialogService& dialogs);

    void ProcessMessages() override;
    void Beep(Sound sound) override;
    bool MessageBox(const std::string& text, const std::string& caption, int picture,
                    Buttons buttons) override;
    bool AskRun(const std::string& text, const std::string& caption,
                const std::vector<const AListZadan*>& tasks) override;
    void HistoryAdded(AListZadany* entry, bool fromHistory) override;
    void HistoryChanged(AListZadany* entry) override;
    void TaskListRepaint() override;
    void ReportQueued() override;
    bool ProgressWindowVisible() override;
    bool GaugeVisible() override;
    void ShowProgress() override;
    void HideProgressWindow() override;
    void SetProgressLabels(const std::string* pair, const std::string& file) override;
    void SetProgressPercent(int percent) override;
    void FolderAppeared(const std::string& path) override;
    void EnableRunControls(bool enable) override;
    bool MainWindowVisible() override;
    void RunOnUi(const std::function<void()>& fn) override;

    DialogService& dialogs() { return dialogs_; }
    Hooks hooks;

  private:
    bool OnUiThread() const;
    bool Ask(const std::function<bool()>& query);
    void Call(const std::function<void()>& fn) { RunOnUi(fn); }

    DialogService& dialogs_;
    QElapsedTimer sinceEvents_;
};

}  // namespace zd
