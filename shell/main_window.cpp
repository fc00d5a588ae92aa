/*
 * Builds the main window and drives the program from it. The constructor makes the progress and
 * popup windows, then the pages, then connects the bridge to them, and FormCreate loads language,
 * data and skin. Start either shows the window or runs FormPaint without showing it; the first
 * FormPaint fills the settings page and clears pervayaOtrisovka_, before which StoreFormState does
 * nothing. A one-second timer calls TikStatusUi, which runs the schedule and refreshes the
 * display. Closing by the user and closing by itself both end in FormClose, which quits the event
 * loop, and the destructor waits for the workers.
 */
#include "shell/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QThread>
#include <QWindowStateChangeEvent>

#include "core/app_state.h"
#include "core/formatting.h"
#include "core/schedule.h"
#include "platform/datafile_store.h"
#include "platform/progdir.h"
#include "shell/app_icon.h"
#include "shell/key_hook.h"
#include "shell/languages.h"
#include "shell/session_end.h"
#include "shell/settings_page.h"
#include "shell/skins.h"
#include "shell/sync_page.h"
#include "shell/tray.h"
#include "sync/new_folders.h"
#include "sync/runqueue.h"
#include "sync/scheduler.h"
#include "sync/window_schedule.h"
#include "tasks/data_file_link.h"
#include "tasks/history_journal_link.h"
#include "tasks/popup_queue.h"
#include "tasks/popup_window.h"
#include "tasks/progress_display.h"
#include "tasks/progress_window.h"
#include "tasks/run_preview.h"
#include "tasks/status_bar.h"
#include "tasks/task_editor.h"
#include "tasks/task_list_model.h"
#include "tasks/taskbar_progress.h"
#include "tasks/tasks_page.h"
#include "ui/list_view.h"
#include "ui/qstr.h"
#include "ui/select_row.h"
#include "ui/visibility_flag.h"

namespace zd {

TAAForm1::TAAForm1(const Clock& clock, DialogService& dialogs, FileSystem& fs,
                   const std::string& progDir, const QString& startDir)
    : bridge_(dialogs), app_(bridge_, clock, fs), run_(app_) {
    // Runs off the interface's thread copy new folders side by side.
    app_.copyThreads = CopyThreadsHere();
    setObjectName("TAAForm1");
    setWindowTitle("Zelvo Dumaris");
    setWindowIcon(AppIcon());
    // The program ends only through FormClose: hidden in the notification area, closing a
    // question box or the progress window must not end it.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    // These two come before BuildPages, which passes them to ProgressDisplay and PopupQueue and
    // captures the popup in the language hooks; FormCreate comes last because it uses the pages
    // and those hooks.
    progress_ = std::make_unique<TAForm9>(app_, run_, this);
    popup_ = std::make_unique<PopupWindow>();
    BuildPages();
    WireBridge();
    FormCreate(progDir, startDir);
}

TAAForm1::~TAAForm1() {
    // Asks the runs to stop; the loop below keeps handling events meanwhile, so calls posted to
    // this thread while it waits are still delivered.
    app_.run.PrervatVse = true;
    app_.run.SyncIdet = false;
    // Worker threads of a multi-threaded run still use the shared state: let them finish.
    while (app_.workers.Running() > 0) {
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    // The hook's callbacks use run_, so no key may reach it once the members go.
    qApp->removeEventFilter(keyHook_);
}

void TAAForm1::BuildPages() {
    PageControl = new QTabWidget(this);
    PageControl->setObjectName("PageControl");
    // The object names must match those in kSteps, since the tab texts are looked up by them, and
    // the order of addTab gives the page numbers used below: 0 sync, 1 tasks, 2 settings.
    syncPage_ = new SyncPage(app_, bridge_.dialogs(), run_);
    syncPage_->setObjectName("TabSheet_Sync");
    tasksPage_ = new TasksPage(app_, run_);
    tasksPage_->setObjectName("TabSheet_Zadaniy");
    settingsPage_ = new SettingsPage(app_);
    settingsPage_->setObjectName("TabSheet_Nastr");
    PageControl->addTab(syncPage_, "Синхронизация");
    PageControl->addTab(tasksPage_, "Задания синхронизаций");
    PageControl->addTab(settingsPage_, "Настройки");
    setCentralWidget(PageControl);

    status_ = new StatusBarParts(this);
    setStatusBar(status_->bar());
    taskbar_ = new TaskbarProgress(this);
    progressDisplay_ = new ProgressDisplay(app_, *progress_, *status_, *taskbar_, this);
    popupQueue_ = new PopupQueue(app_, *popup_, this);
    // Made before WireLanguageAndSettings, which adds the tray's menu to the searched trees.
    tray_ = new Tray(*this, run_);

    connect(syncPage_, &SyncPage::changed, this, [this] { OtmetitIzmen(app_); });
    WireSyncPage();
    connect(tasksPage_, &TasksPage::applyRequested, settingsPage_,
            &SettingsPage::Button_PrimNastrClick);
    WireLanguageAndSettings();
    connect(tasksPage_, &TasksPage::historyCleared, popup_.get(), &PopupWindow::DropAll);
    connect(&run_, &RunControl::pauseChanged, status_,
            [this](bool paused) { status_->SetPauseText(paused ? run_.PauseText() : QString()); });
    timerStatus_.setInterval(1000);
    connect(&timerStatus_, &QTimer::timeout, this, &TAAForm1::TikStatusUi);
    // One shot, a minute after TikStatusUi starts it. That method checks isActive first, as
    // starting it again each second would put the end off without limit.
    timerCloseProg_.setInterval(60000);
    timerCloseProg_.setSingleShot(true);
    connect(&timerCloseProg_, &QTimer::timeout, this, &TAAForm1::Timer_CloseProgTimer);
    auto* sessionEnd = new SessionEnd(this);
    connect(sessionEnd, &SessionEnd::saveRequested, this, &TAAForm1::SaveWithoutAsking);
    connect(sessionEnd, &SessionEnd::terminated, this, &TAAForm1::Timer_CloseProgTimer);
}

void TAAForm1::WireSyncPage() {
    connect(syncPage_->sync, &PaneSync::taskAdded, this, [this] {
        // The new task is taken to be the last row, so the model is reset before its row count is
        // used for the selection.
        tasksPage_->TaskModel()->Reset();
        VybratStroku(tasksPage_->TaskModel()->rowCount() - 1, tasksPage_->TaskView(), true);
    });
    tasksPage_->Editor()->vybratPapku = [this](QLineEdit* edit) {
        syncPage_->sync->VibratPapku(edit);
    };
}

void TAAForm1::WireLanguageAndSettings() {
    langTargets_ = std::make_unique<LangTargets>();
    langTargets_->others = {tray_->menu()};
    PopupWindow* popup = popup_.get();
    langTargets_->popupHint = [popup](PopupButton b, const QString& t) { popup->SetHint(b, t); };
    langTargets_->popupCounter = [popup](const QString& f) { popup->SetCounterFormat(f); };
    langTargets_->credit = [this](const QString& t) { status_->SetCredit(t); };
    connect(settingsPage_, &SettingsPage::applyLanguage, this, [this] { PrimenitYazik(); });
    connect(settingsPage_, &SettingsPage::stilVspOkna, popup,
            [popup](int skin) { popup->StilVspOkna(skin); });
    connect(settingsPage_, &SettingsPage::popupDisplayTime, popup, &PopupWindow::SetDisplayTime);
    connect(settingsPage_, &SettingsPage::beforeSave, this, &TAAForm1::StoreFormState);
}

void TAAForm1::WireBridge() {
    tasksPage_->Connect(bridge_);
    popupQueue_->Connect(bridge_);
    progressDisplay_->Connect(bridge_);
    connect(&bridge_, &QtBridge::enableRunControls, syncPage_, &SyncPage::EnableRunControls);
    connect(&bridge_, &QtBridge::folderAppeared, this,
            [this](const std::string& path) { syncPage_->panes->PokazatPapku(path); });
    new VisibilityFlag(*this, app_.run.MainWindowShown,
                       [this] { return isVisible() && !isMinimized(); });
    // While the window is hidden in the notification area, dialogs get no parent.
    bridge_.dialogParent = [this]() -> QWidget* { return isVisible() ? this : nullptr; };
    // run carries the options of the run being asked about, if it has its own; a null pointer
    // falls back to the options in force.
    bridge_.askRun = [this](QWidget* parent, const QString& text, const QString& caption,
                            const std::vector<const QueuedRun*>& tasks, const Options* run) {
        return SprositZapusk(app_, bridge_.dialogs(), parent, text, caption, tasks,
                             run ? *run : app_.opt);
    };
    for (const QString& name : bridge_.Unconnected())
        qWarning("Nobody listens to the bridge's %s", qPrintable(name));
}

void TAAForm1::FormCreate(const std::string& progDir, const QString& startDir) {
    pervayaOtrisovka_ = true;
    PageControl->setCurrentIndex(1);
    // ProgDir is needed at once: RestoreGeometry reads its file there and a bare language file
    // name is resolved against it.
    app_.ProgDir = progDir.empty() ? ResolveProgDir(ExecutableDir()) : progDir;
    RestoreGeometry();
    TakeLocale();
    tasksPage_->NormVremya();
    keyHook_ = new KeyHook(
        *this, [this] { run_.PrervatVse(); }, [this] { run_.PauzaVseSmena(); });
    qApp->installEventFilter(keyHook_);
    QFile yazik(startDir + "/yazik.txt");
    if (yazik.open(QIODevice::ReadOnly)) {
        char b = 0;
        // The file holds the index as a raw byte, not as a digit: byte 1 selects language 1, while
        // the character 1 is byte 49 and leaves LangIndex alone.
        if (yazik.getChar(&b)) yazikIzFaila_ = static_cast<std::uint8_t>(b);
        if (yazikIzFaila_ <= 2) app_.opt.LangIndex = yazikIzFaila_;
    }
    // Gives the string table its texts before the data is loaded. The loaded options may name
    // another language or a language file, and then the call further down applies the language
    // again.
    PrimenitYazik();
    ZagruzitDannye(app_);
    tasksPage_->TasksReset();
    tasksPage_->Editor()->ShowVersionsDefaults();
    ApplyFormState();
    syncPage_->panes->ZapolnitDiski();
    ApplySkin(*qApp, app_.opt.SkinIndex);
    popup_->StilVspOkna(app_.opt.SkinIndex);
    if (app_.opt.LangIndex != yazikIzFaila_ || !app_.opt.LangFile.empty()) PrimenitYazik();
    timerStatus_.start();
}

void TAAForm1::TakeLocale() {
    const QLocale loc = QLocale::system();
    app_.fmt.decimalSep = S(loc.decimalPoint());
    // The time separator: what stands between the hours and the minutes.
    const QString format = loc.timeFormat(QLocale::ShortFormat);
    // In HH:mm the last H is at 1 and the colon after it is taken; in HHmm a letter follows, so
    // the separator stays as it was.
    const qsizetype h = format.lastIndexOf(QRegularExpression("[Hh]"));
    if (h >= 0 && h + 1 < format.size() && !format[h + 1].isLetter())
        app_.fmt.timeSep = S(QString(format[h + 1]));
}

void TAAForm1::PrimenitYazik() {
    // The qualifier is needed, as the method hides the free function of the same name.
    zd::PrimenitYazik(app_, this, *langTargets_);
    syncPage_->ShowRoles();
    qtTexts_.Follow(app_.opt);
    // LangFile is read after the apply, which may have cleared it. A DialogService of another type
    // is left alone.
    if (auto* boxes = dynamic_cast<MessageBoxDialogs*>(&bridge_.dialogs())) {
        boxes->russianButtons = app_.opt.LangFile.empty();
    }
}

// To be called between construction and Start. Without it schedule_ stays null and TikStatusUi
// runs the schedule in each pass without asking.
void TAAForm1::UseUnattended(const std::string& stateFolder, const std::string& lockFolder) {
    journal_ = std::make_unique<HistoryJournalLink>(app_, bridge_, stateFolder);
    schedule_ = std::make_unique<WindowSchedule>(app_, DataFilePath(app_), lockFolder);
    dataFile_ = std::make_unique<DataFileLink>(
        app_, DataFilePath(app_),
        [this](const std::function<void()>& change) { tasksPage_->FollowTasks(change); });
}

void TAAForm1::Start() {
    // Asked to start in the notification area: the window is never mapped at all.
    if (app_.opt.VTray && tray_->Available()) {
        // No showEvent comes for a window that is not shown, so the first-time work is done here.
        FormPaint();
    } else {
        show();
    }
}

void TAAForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (pervayaOtrisovka_) FormPaint();
}

void TAAForm1::FormPaint() {
    // Start and showEvent both lead here; a window started in the notification area and opened
    // later must not be set up twice.
    if (!pervayaOtrisovka_) return;
    pervayaOtrisovka_ = false;
    PageControl->setCurrentIndex(1);
    PereschetOstal(app_);
    settingsPage_->NastroikiVElementy();
    // Without a notification area the window stays: hidden, it could not be found again.
    if (app_.opt.VTray && tray_->Available()) tray_->Minimize();
    app_.run.ZapuskVseNaStarte = app_.opt.ZapuskVseZadan;
    PageControl->setCurrentIndex(app_.form.AktivnStranica <= 2 ? app_.form.AktivnStranica : 0);
}

void TAAForm1::ApplyFormState() {
    syncPage_->Edit_CopyBtn1->setText(Q(app_.form.CopyBtn1));
    syncPage_->Edit_CopyBtn2->setText(Q(app_.form.CopyBtn2));
    syncPage_->SetPaneWidth(app_.form.PaneWidth, width());
}

void TAAForm1::StoreFormState() {
    if (pervayaOtrisovka_) return;  // the controls do not show the stored state yet
    app_.form.CopyBtn1 = S(syncPage_->Edit_CopyBtn1->text());
    app_.form.CopyBtn2 = S(syncPage_->Edit_CopyBtn2->text());
    app_.form.PaneWidth = syncPage_->PaneWidth();
    app_.form.AktivnStranica = static_cast<std::uint8_t>(PageControl->currentIndex());
}

void TAAForm1::TikStatusUi() {
    StoreFormState();  // the pass may save the data file
    // While a scheduler service runs the schedule, the window only shows it.
    const bool runsSchedule = !schedule_ || schedule_->Tick();
    if (!runsSchedule) PereschetOstal(app_);
    const TikResult r = runsSchedule ? ProhodStatusa(app_) : TikResult{};
    if (r.queued) {
        // The run goes on outside this slot, so that the timer keeps ticking during a
        // main-thread run; until it starts, its entries are held as a pass in progress.
        app_.run.OcheredIdet = true;
        QMetaObject::invokeMethod(this, &TAAForm1::ZapuskPlanovyi, Qt::QueuedConnection);
    } else {
        // With entries queued this is left to ZapuskPlanovyi, which does it after the run.
        OsvoboditUdalennye(app_);
    }
    tasksPage_->TasksReset();
    status_->SetClock(Q(TekstStatus(app_)));
    if (isVisible() && app_.run.ProgressWindowShown && isActiveWindow()) {
        progress_->BringToFront();
    }
    const bool stopped = app_.run.SyncOstanovlena || ProgonyZakoncheny(app_);
    // The gauge is reset from 99 up as well as when the runs have stopped, so it need not reach
    // exactly 100.
    if (status_->GaugeVisible() && (status_->GaugeValue() >= 99 || stopped)) {
        progressDisplay_->SbrosStatusa();
    }
    // Passes now tick during a run too: the close timer waits until every run has ended.
    if (PoraZakryt(app_) && ProgonyZakoncheny(app_) && !timerCloseProg_.isActive())
        timerCloseProg_.start();
}

void TAAForm1::ZapuskPlanovyi() {
    ZapuskOcheredi(app_, PassStart::Scheduled, {});
    OsvoboditUdalennye(app_);
}

void TAAForm1::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || !tray_->Available()) return;
    // Minimising goes to the notification area, after the state change has settled.
    QTimer::singleShot(0, tray_, &Tray::Minimize);
}

void TAAForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    syncPage_->SetPaneWidth(width() / 2, width());
    status_->Relayout(width());
}

bool TAAForm1::FormCloseQuery() {
    app_.run.PrervatVse = true;
    app_.run.SyncIdet = false;
    if (!app_.run.DannyeIzmeneny) return true;
    QApplication::beep();
    const QString text = Q(kPad15 + app_.strtab(kMsgSaveBeforeClosing) + "?" + kPad15);
    switch (bridge_.dialogs().Show(this, text, Q(app_.MsgCaption), 0, BoxButtons::YesNoCancel)) {
        case Answer::Yes:
            StoreFormState();
            // The save's result decides: false keeps the window open, so the changes are not lost.
            return SohranitDannye(app_);
        case Answer::No:
            return true;
        default:
            return false;
    }
}

void TAAForm1::closeEvent(QCloseEvent* event) {
    // closing_ is set when the program ends by itself; the question is skipped then.
    if (!closing_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // Closing the window alone does not end the program, since quitting on the last window is
    // switched off; FormClose does it.
    FormClose();
}

// The window's size and place live beside the data file, whose layout has no room for them,
// with the language the uninstaller speaks.
QString TAAForm1::GeometryFile() const {
    return Q(DobavSlash(app_.ProgDir)) + QStringLiteral("Zelvodumaris.ini");
}

void TAAForm1::RestoreGeometry() {
    const QSettings stored(GeometryFile(), QSettings::IniFormat);
    // With no stored value, or one Qt cannot use, restoreGeometry returns false and the default
    // size applies.
    if (!restoreGeometry(stored.value(QStringLiteral("geometry")).toByteArray())) resize(1180, 720);
}

void TAAForm1::FormClose() {
    QSettings stored(GeometryFile(), QSettings::IniFormat);
    stored.setValue(QStringLiteral("geometry"), saveGeometry());
    static const char* const kCodes[] = {"ru", "be", "uk"};
    // A language file is noted as en whatever language it holds; otherwise index 1 gives be, and
    // an index above 2 gives ru.
    const bool file = !app_.opt.LangFile.empty();
    stored.setValue(QStringLiteral("language"),
                    file ? "en" : kCodes[app_.opt.LangIndex <= 2 ? app_.opt.LangIndex : 0]);
    stored.sync();
    // Repeated here because Timer_CloseProgTimer arrives without passing FormCloseQuery.
    app_.run.PrervatVse = true;
    app_.run.SyncIdet = false;
    progress_->hide();
    popup_->hide();
    // Ends exec in main; the workers are waited for afterwards, in the destructor.
    QCoreApplication::quit();
}

void TAAForm1::SaveWithoutAsking() {
    if (!app_.run.DannyeIzmeneny) return;
    StoreFormState();
    SohranitDannye(app_);
}

// The program closes by itself, with nobody to ask (the close timer, the session's end):
// changes are saved without a question.
void TAAForm1::Timer_CloseProgTimer() {
    // Set first, so that a close event arriving during the save or the quit asks nothing.
    closing_ = true;
    SaveWithoutAsking();
    FormClose();
}

}  // namespace zd
