// The interface half of the progress operations: which display a large run reports to (the
// progress window, or the status-bar gauge while warning windows are off), what each update
// reaches, and the taskbar percentage beside both.
#pragma once

#include <QObject>
#include <optional>
#include <string>

#include "core/app.h"
#include "ui/qt_bridge.h"

namespace zd {

class StatusBarParts;
class TAForm9;
class TaskbarProgress;

class ProgressDisplay final : public QObject {
    Q_OBJECT
  public:
    ProgressDisplay(App& app, TAForm9& window, StatusBarParts& status, TaskbarProgress& taskbar,
                    QObject* parent = nullptr);

    // PokazProgress, after the engine has reset its counters.
    void PokazProgress();
    // The display half of ObnovProgress: the percent into every visible display and the
    // taskbar.
    void SetPercent(int percent);
    // The pair (unchanged when absent) and the file the run (its history row) works on.
    void SetLabels(const AListZadany* run, const std::optional<std::string>& pair,
                   const std::string& file);
    // A history row added while its run goes on, or completed: the window lists the runs.
    void HistoryAdded(const PLisZadany& entry);
    void HistoryChanged(const PLisZadany& entry);
    bool ProgressWindowVisible() const;
    bool GaugeVisible() const;
    void HideProgressWindow();
    // SbrosStatusa: status bar and taskbar back to rest.
    void SbrosStatusa();

    // Connects the operations above to the bridge's progress signals.
    void Connect(QtBridge& bridge);

  private:
    void WindowHidden();
    // Publishes the gauge's state for the engine.
    void PublishGauge();

    App& app_;
    TAForm9& window_;
    StatusBarParts& status_;
    TaskbarProgress& taskbar_;
};

}  // namespace zd
