// TAForm9: the progress window of a large synchronisation. Shows the pair being worked on, the
// file, a percent gauge and the pause button. Runs going on at once (one thread per task) get a
// row each, pair and file, the first in LabelOK and Label1; the gauge is their sum. Showing it
// starts the run's work loops, hiding it stops them; closing it (by the user or by itself) also
// marks the run stopped.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "core/app.h"

class QLabel;
class QProgressBar;
class QToolButton;

namespace zd {

class RunControl;

class TAForm9 final : public QWidget {
    Q_OBJECT
  public:
    // A window of its own (no parent), centred over mainWindow when that is on screen.
    TAForm9(App& app, RunControl& runControl, QWidget* mainWindow = nullptr);

    // A run (named by its history row) began on pair: it gets the next row.
    void RunBegan(const AListZadany* run, const QString& pair);
    // Its row goes; the rows below move up. The last run's texts stay until the next one.
    void RunEnded(const AListZadany* run);
    // The run's pair (left as it is when pair is null) and file; nothing for a run not listed.
    void SetLabels(const AListZadany* run, const QString* pair, const QString& file);
    // The runs listed.
    int RunCount() const { return static_cast<int>(runs_.size()); }
    void SetPercent(int percent);
    int Percent() const;
    // Only while the window is hidden: changing it on screen would hide the window.
    void SetStayOnTop(bool onTop);
    // Timer_OtkSlash: from now on the window watches for the end of the run.
    void StartWatching();
    // Brings the window above the main window without changing its flags or the focus.
    void BringToFront();

  signals:
    // FormHide has run: the status bar and the taskbar follow.
    void formHidden();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void BuildControls();
    void FormShow();
    void FormHide();
    void FormClose();
    void Timer_OtkSlashTimer();
    void PauseChanged(bool paused);
    // Caption, button picture and gauge text of the pause state; the hint only when asked.
    void ShowPause(bool paused, bool withHint);
    void CentreOverMainWindow();
    // Every run in its row, as many rows as runs (one at least), the window as tall as they.
    void ShowRuns();
    // The pair and file labels of row i; the rows after the first are made when first needed.
    std::pair<QLabel*, QLabel*> Row(std::size_t i);

    struct Run {
        const AListZadany* run;
        QString pair;
        QString file;
    };

    App& app_;
    RunControl& runControl_;
    QPointer<QWidget> mainWindow_;
    QTimer timerOtkSlash_;
    QLabel* labelOK_ = nullptr;
    QToolButton* pauseButton_ = nullptr;
    QLabel* label1_ = nullptr;
    QProgressBar* gauge_ = nullptr;
    std::vector<Run> runs_;
    std::vector<std::pair<QLabel*, QLabel*>> moreRows_;  // the rows after the first
};

// The product name, the progress window's caption.
inline constexpr const char* kProductName = "Zelvo Dumaris";

}  // namespace zd
