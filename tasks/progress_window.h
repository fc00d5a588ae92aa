// TAForm9: the progress window of a large synchronisation. Shows the pair being worked on, the
// file, a percent gauge and the pause button. Showing it starts the run's work loops, hiding
// it stops them; closing it (by the user or by itself) also marks the run stopped.
#pragma once

#include <QPointer>
#include <QTimer>
#include <QWidget>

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

    // LabelOK (left as it is when pair is null) and Label1.
    void SetLabels(const QString* pair, const QString& file);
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

    App& app_;
    RunControl& runControl_;
    QPointer<QWidget> mainWindow_;
    QTimer timerOtkSlash_;
    QLabel* labelOK_ = nullptr;
    QToolButton* pauseButton_ = nullptr;
    QLabel* label1_ = nullptr;
    QProgressBar* gauge_ = nullptr;
};

// The product name, the progress window's caption.
inline constexpr const char* kProductName = "Zelvo Dumaris";

}  // namespace zd
