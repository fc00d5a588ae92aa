// The main window: the frame that owns the program's shared state, the three pages, the
// notification-area icon, the timers, start-up and shutdown.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <memory>

#include "core/app.h"
#include "shell/qt_texts.h"
#include "tasks/run_control.h"
#include "ui/qt_bridge.h"

class QTabWidget;

namespace zd {

class KeyHook;
class PopupQueue;
class PopupWindow;
class ProgressDisplay;
class SettingsPage;
class StatusBarParts;
class SyncPage;
class TAForm9;
class TaskbarProgress;
class TasksPage;
class Tray;
class DataFileLink;
class HistoryJournalLink;
class WindowSchedule;
struct LangTargets;

class TAAForm1 final : public QMainWindow {
    Q_OBJECT
  public:
    // progDir empty: the folder of the executable (or the per-user folder when it is not
    // writable). startDir: where "yazik.txt" is looked for.
    TAAForm1(const Clock& clock, DialogService& dialogs, FileSystem& fs,
             const std::string& progDir = {}, const QString& startDir = QStringLiteral("."));
    ~TAAForm1() override;

    App& app() { return app_; }
    QtBridge& bridge() { return bridge_; }
    RunControl& runControl() { return run_; }
    TAForm9& progressWindow() { return *progress_; }
    PopupWindow& popupWindow() { return *popup_; }
    Tray& tray() { return *tray_; }
    QTimer& Timer_Status() { return timerStatus_; }
    QTimer& Timer_CloseProg() { return timerCloseProg_; }

    // Takes part in running unattended: the history journal in stateFolder (loaded now,
    // followed while the window is open), the scheduler lock of the data file in lockFolder,
    // shared with zelvo-sync --schedule, and the data file's saves by the service. Once,
    // before Start.
    void UseUnattended(const std::string& stateFolder, const std::string& lockFolder);
    // Shows the window, or, asked to start in the notification area, only the tray icon.
    void Start();
    // One pass of the scheduler (Timer_Status).
    void TikStatusUi();
    // Applies the language in force to the string table and every control.
    void PrimenitYazik();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildPages();
    void WireBridge();
    void WireLanguageAndSettings();
    void WireSyncPage();
    void FormCreate(const std::string& progDir, const QString& startDir);
    void FormPaint();
    // FormCloseQuery: false keeps the window open.
    bool FormCloseQuery();
    void FormClose();
    void TakeLocale();
    // The window's last size and place (1180 × 720 the first time), kept by FormClose with the
    // interface's language (for the uninstaller).
    QString GeometryFile() const;
    void RestoreGeometry();
    void ApplyFormState();
    void StoreFormState();
    // Saves the changes, if any, with no question: the session manager asks before logout.
    void SaveWithoutAsking();
    // Also on SIGTERM (logout, shutdown).
    void Timer_CloseProgTimer();
    // The run of the queue that a scheduler pass asked for.
    void ZapuskPlanovyi();

    QtBridge bridge_;
    App app_;
    RunControl run_;
    std::unique_ptr<TAForm9> progress_;  // a window of its own, created first
    std::unique_ptr<PopupWindow> popup_;
    std::unique_ptr<LangTargets> langTargets_;
    QtTexts qtTexts_;  // Qt's own dialogs in the interface's language
    std::unique_ptr<HistoryJournalLink> journal_;
    std::unique_ptr<DataFileLink> dataFile_;    // the task list follows saves of the service
    std::unique_ptr<WindowSchedule> schedule_;  // none: the window runs the schedule alone
    QTabWidget* PageControl = nullptr;
    SyncPage* syncPage_ = nullptr;
    TasksPage* tasksPage_ = nullptr;
    SettingsPage* settingsPage_ = nullptr;
    StatusBarParts* status_ = nullptr;
    TaskbarProgress* taskbar_ = nullptr;
    ProgressDisplay* progressDisplay_ = nullptr;
    PopupQueue* popupQueue_ = nullptr;
    Tray* tray_ = nullptr;
    KeyHook* keyHook_ = nullptr;
    QTimer timerStatus_;
    QTimer timerCloseProg_;
    bool pervayaOtrisovka_ = false;
    std::uint8_t yazikIzFaila_ = 0;
    bool closing_ = false;
};

}  // namespace zd
