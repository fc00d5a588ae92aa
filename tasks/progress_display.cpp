/*
 * Turns the bridge's progress signals into changes of the widgets. PokazProgress opens one of two
 * displays, and later percents and labels go to whichever is visible when they arrive. However the
 * progress window gets hidden, its formHidden signal ends in WindowHidden, which puts the status
 * bar and the taskbar to rest. GaugeShown in the shared run state is a copy of the gauge's
 * visibility, so it is published again after each step here that shows or resets the gauge.
 */
#include "tasks/progress_display.h"

#include "tasks/progress_window.h"
#include "tasks/status_bar.h"
#include "tasks/taskbar_progress.h"
#include "ui/qstr.h"
#include "ui/visibility_flag.h"

namespace zd {

ProgressDisplay::ProgressDisplay(App& app, TAForm9& window, StatusBarParts& status,
                                 TaskbarProgress& taskbar, QObject* parent)
    : QObject(parent), app_(app), window_(window), status_(status), taskbar_(taskbar) {
    connect(&window_, &TAForm9::formHidden, this, &ProgressDisplay::WindowHidden);
    new VisibilityFlag(window_, app_.run.ProgressWindowShown);
    PublishGauge();
}

void ProgressDisplay::PublishGauge() {
    app_.run.GaugeShown = GaugeVisible();
}

void ProgressDisplay::PokazProgress() {
    // With ProcentSdelano at 40, the gauge and the taskbar open at 40, while the window and the
    // taskbar beside it start from 0.
    const bool window = app_.opt.PokPreduprOkn;
    const int percent = window ? 0 : app_.run.ProcentSdelano.load();
    taskbar_.Set(percent);
    taskbar_.SetVisible(true);
    if (!window) {
        status_.ShowGauge(percent);
        PublishGauge();
        return;
    }
    // This has to come before show(), because SetStayOnTop does nothing on a visible window.
    window_.SetStayOnTop(app_.opt.OsnPotok);
    window_.SetPercent(0);
    window_.StartWatching();
    window_.show();
    window_.update();
    app_.bridge.ProcessMessages();
}

void ProgressDisplay::SetPercent(int percent) {
    const bool windowShows = ProgressWindowVisible();
    const bool gaugeShows = GaugeVisible();
    if (windowShows) window_.SetPercent(percent);
    if (gaugeShows) status_.SetPercent(percent);
    // A percent that arrives after both displays are gone is dropped, so it cannot bring the reset
    // taskbar back to life.
    if (windowShows || gaugeShows) taskbar_.Set(percent);
}

void ProgressDisplay::SetLabels(const AListZadany* run, const std::optional<std::string>& pair,
                                const std::string& file) {
    const QString name = Q(file);
    if (ProgressWindowVisible()) {
        const QString pairText = pair ? Q(*pair) : QString();
        window_.SetLabels(run, pair ? &pairText : nullptr, name);
    }
    if (GaugeVisible()) status_.SetFileName(name);
}

// A run's row is written by its thread under the list lock; it is running while its size is
// unknown.
void ProgressDisplay::HistoryAdded(const PLisZadany& entry) {
    // The lock covers only the reading of the row and is released before any widget is touched. A
    // row whose size is already known is a completed run and gets no place in the window.
    QString pair;
    {
        std::lock_guard lock(app_.listMutex);
        if (entry->Size >= 0) return;
        pair = Q(entry->Puti);
    }
    window_.RunBegan(entry.get(), pair);
}

void ProgressDisplay::HistoryChanged(const PLisZadany& entry) {
    {
        std::lock_guard lock(app_.listMutex);
        if (entry->Size < 0) return;
    }
    window_.RunEnded(entry.get());
}

bool ProgressDisplay::ProgressWindowVisible() const {
    return window_.isVisible();
}
bool ProgressDisplay::GaugeVisible() const {
    return status_.GaugeVisible();
}

void ProgressDisplay::HideProgressWindow() {
    // The reset is not called here: it follows from the hide event through formHidden.
    window_.hide();
}

void ProgressDisplay::SbrosStatusa() {
    status_.SbrosStatusa();
    PublishGauge();
    taskbar_.Set(0);
    taskbar_.SetVisible(false);
    app_.bridge.ProcessMessages();
}

// The rest of FormHide: a moment of 100 %, then the status bar and the taskbar at rest.
void ProgressDisplay::WindowHidden() {
    status_.SetPercent(100);
    taskbar_.Set(100);
    // Gives the 100 % a chance to be painted before the reset replaces it.
    app_.bridge.ProcessMessages();
    SbrosStatusa();
    status_.SetPercent(0);
}

// To be called once per bridge: a second call would deliver each signal twice, and RunBegan would
// then list a run in two rows.
void ProgressDisplay::Connect(QtBridge& bridge) {
    connect(&bridge, &QtBridge::showProgress, this, &ProgressDisplay::PokazProgress);
    connect(&bridge, &QtBridge::hideProgressWindow, this, &ProgressDisplay::HideProgressWindow);
    connect(&bridge, &QtBridge::progressLabels, this, &ProgressDisplay::SetLabels);
    connect(&bridge, &QtBridge::progressPercent, this, &ProgressDisplay::SetPercent);
    connect(&bridge, &QtBridge::historyAdded, this,
            [this](const PLisZadany& entry, bool) { HistoryAdded(entry); });
    connect(&bridge, &QtBridge::historyChanged, this, &ProgressDisplay::HistoryChanged);
}

}  // namespace zd
