// The main window's status bar: the file being worked on (StatusPanel1), the credit line
// (StatusPanel2), the percent gauge Gauge1 that takes the credit line's place while a run
// reports there, the pause state (StatusPanelPause, shown only while runs are paused) and the
// clock (StatusPanel3).
#pragma once

#include <QObject>
#include <QPointer>
#include <QStatusBar>
#include <QString>

class QLabel;
class QProgressBar;

namespace zd {

class StatusBarParts final : public QObject {
    Q_OBJECT
  public:
    // Builds the status bar with its four parts; the main window takes it with
    // setStatusBar(bar()). The parts follow the bar's width by themselves.
    explicit StatusBarParts(QObject* parent = nullptr);
    // Deletes the bar unless a window took it.
    ~StatusBarParts() override;
    QStatusBar* bar() const { return bar_; }

    void SetFileName(const QString& name);
    void SetCredit(const QString& text);
    void SetClock(const QString& text);

    // Gauge1 shows percent in StatusPanel2's place.
    void ShowGauge(int percent);
    void SetPercent(int percent);
    int GaugeValue() const;
    // While runs are paused (text not empty) StatusPanelPause names the state, whether or not
    // anything runs, and Gauge1 names it after its percent.
    void SetPauseText(const QString& text);
    // Gauge1's own visibility, whether or not the main window is on screen.
    bool GaugeVisible() const;
    // StatusPanel1 emptied, Gauge1 hidden, StatusPanel2 back.
    void SbrosStatusa();

    // StatusPanel1 takes a third of what StatusPanel3 leaves of the window's width.
    void Relayout(int windowWidth);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QLabel* NewPanel(const char* name);

    QPointer<QStatusBar> bar_;
    QLabel* panel1_;
    QLabel* panel2_;
    QProgressBar* gauge1_;
    QLabel* pause_;
    QLabel* panel3_;
    int windowWidth_ = 0;
};

}  // namespace zd
