/*
 * Lays out the progress window and ties its visibility to the run flags in app_.run. Showing it
 * passes through showEvent to FormShow, which clears the stop mark and sets SyncIdet; hiding it
 * passes through hideEvent to FormHide, which clears SyncIdet and emits formHidden. A close runs
 * FormClose first and then the same hide path. While shown, a timer looks for the end of the run
 * and picks between closing and hiding. The listed runs live in runs_, and a run's index there is
 * also its row on screen.
 */
#include "tasks/progress_window.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "core/notifications.h"
#include "sync/runqueue.h"
#include "tasks/page_actions.h"
#include "tasks/run_control.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// The client area, top to bottom: pair and pause button, file name, gauge, empty space.
constexpr int kWidth = 590;
constexpr int kPanelHeight = 30;
constexpr int kFileHeight = 27;
constexpr int kGaugeHeight = 30;
constexpr int kSpareHeight = 35;
// The end of a run is noticed at the next tick, so up to half a second late.
constexpr int kOtkSlashMs = 500;
// 30 + 27 + 30 + 35 = 122 pixels with one row; ShowRuns adds to this for further rows.
constexpr int kHeight = kPanelHeight + kFileHeight + kGaugeHeight + kSpareHeight;

QLabel* NewLabel(QWidget* parent, const char* name, int height) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedHeight(height);
    // Long paths are cut at the window's edge instead of widening it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return label;
}

QString Padded(const QString& text) {
    return QLatin1Char(' ') + text + QLatin1Char(' ');
}

}  // namespace

TAForm9::TAForm9(App& app, RunControl& runControl, QWidget* mainWindow)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint),
      app_(app),
      runControl_(runControl),
      mainWindow_(mainWindow) {
    setObjectName(QStringLiteral("TAForm9"));
    setWindowTitle(QLatin1String(kProductName));
    BuildControls();
    timerOtkSlash_.setObjectName(QStringLiteral("Timer_OtkSlash"));
    timerOtkSlash_.setInterval(kOtkSlashMs);
    connect(&timerOtkSlash_, &QTimer::timeout, this, &TAForm9::Timer_OtkSlashTimer);
    connect(&runControl_, &RunControl::pauseChanged, this, &TAForm9::PauseChanged);
}

void TAForm9::BuildControls() {
    auto* panel1 = new QWidget(this);
    panel1->setObjectName(QStringLiteral("Panel1"));
    panel1->setFixedHeight(kPanelHeight);
    labelOK_ = NewLabel(panel1, "LabelOK", kPanelHeight);
    labelOK_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    pauseButton_ = new QToolButton(panel1);
    pauseButton_->setObjectName(QStringLiteral("Button_PauseZadan"));
    pauseButton_->setFixedSize(29, kPanelHeight);
    pauseButton_->setAutoRaise(true);
    pauseButton_->setIcon(PauseIcon(false));
    // The form's own hint; it follows the pause state once toggled while the window shows.
    pauseButton_->setToolTip(Padded(Q(BuiltinTable(0)[159])));
    auto* row = new QHBoxLayout(panel1);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(labelOK_, 1);
    row->addWidget(pauseButton_);

    label1_ = NewLabel(this, "Label1", kFileHeight);
    gauge_ = new QProgressBar(this);
    gauge_->setObjectName(QStringLiteral("Gauge"));
    gauge_->setFixedHeight(kGaugeHeight);
    gauge_->setRange(0, 100);
    gauge_->setValue(0);
    gauge_->setTextVisible(true);
    auto* label2 = NewLabel(this, "Label2", kSpareHeight);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(panel1);
    column->addWidget(label1_);
    column->addWidget(gauge_);
    column->addWidget(label2);
    setFixedSize(kWidth, kHeight);

    // The click only informs RunControl. The picture and the texts change in ShowPause, once
    // pauseChanged comes back.
    connect(pauseButton_, &QToolButton::clicked, &runControl_, &RunControl::PauzaVseSmena);
}

// The pointer serves only as a key for finding the row again and is not followed here. Duplicates
// are not checked, and the file label stays empty until SetLabels names a file.
void TAForm9::RunBegan(const AListZadany* run, const QString& pair) {
    runs_.push_back({run, pair, {}});
    ShowRuns();
}

void TAForm9::RunEnded(const AListZadany* run) {
    const auto gone =
        std::remove_if(runs_.begin(), runs_.end(), [run](const Run& r) { return r.run == run; });
    // A run that is not listed changes nothing, so reporting the same end twice does no harm.
    if (gone == runs_.end()) return;
    runs_.erase(gone, runs_.end());
    ShowRuns();
}

void TAForm9::SetLabels(const AListZadany* run, const QString* pair, const QString& file) {
    const auto it =
        std::find_if(runs_.begin(), runs_.end(), [run](const Run& r) { return r.run == run; });
    if (it == runs_.end()) return;
    if (pair) it->pair = *pair;
    it->file = file;
    // The position in runs_ gives the row, so only this run's two labels are written and the
    // layout stays as it is.
    const auto [pairLabel, fileLabel] = Row(static_cast<std::size_t>(it - runs_.begin()));
    pairLabel->setText(it->pair);
    fileLabel->setText(it->file);
}

// Row 0 is the pair of labels made in BuildControls; row i beyond it is moreRows_[i - 1]. Asking
// for row 2 while moreRows_ is empty runs the loop twice, making rows 1 and 2, and returns
// moreRows_[1]. Rows are kept for reuse once made: ShowRuns hides the surplus ones.
std::pair<QLabel*, QLabel*> TAForm9::Row(std::size_t i) {
    if (i == 0) return {labelOK_, label1_};
    while (moreRows_.size() < i) {
        auto* pair = NewLabel(this, "LabelOK_More", kPanelHeight);
        pair->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* file = NewLabel(this, "Label1_More", kFileHeight);
        // Below the rows before it, above the gauge.
        auto* column = static_cast<QVBoxLayout*>(layout());
        // Looked up anew for each row, since every insertion pushes the gauge down by two: it
        // starts at index 2, so the first extra row takes 2 and 3 and the next takes 4 and 5.
        const int at = column->indexOf(gauge_);
        column->insertWidget(at, pair);
        column->insertWidget(at + 1, file);
        moreRows_.emplace_back(pair, file);
    }
    return moreRows_[i - 1];
}

void TAForm9::ShowRuns() {
    for (std::size_t i = 0; i < runs_.size(); ++i) {
        const auto [pair, file] = Row(i);
        pair->setText(runs_[i].pair);
        file->setText(runs_[i].file);
    }
    // With no run listed one row still counts, and the loop above leaves its texts alone.
    const std::size_t rows = std::max<std::size_t>(runs_.size(), 1);
    for (std::size_t i = 0; i < moreRows_.size(); ++i) {
        // Entry i is row i + 1. With two runs and two extra rows made, entry 0 is shown (1 < 2)
        // and entry 1 is hidden (2 < 2 fails).
        moreRows_[i].first->setVisible(i + 1 < rows);
        moreRows_[i].second->setVisible(i + 1 < rows);
    }
    // Each extra row adds 30 + 27 = 57 pixels, so three runs need 122 + 2 × 57 = 236.
    setFixedSize(kWidth, kHeight + static_cast<int>(rows - 1) * (kPanelHeight + kFileHeight));
}

void TAForm9::SetPercent(int percent) {
    // QProgressBar ignores values outside its range. Without the clamp a 103 would leave the old
    // value standing, and the timer might not see the 100 it waits for.
    gauge_->setValue(std::clamp(percent, 0, 100));
}
int TAForm9::Percent() const {
    return gauge_->value();
}

void TAForm9::SetStayOnTop(bool onTop) {
    if (isVisible() || windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
}

void TAForm9::StartWatching() {
    timerOtkSlash_.start();
}

// Raised only: the keyboard stays with the window the user works in.
void TAForm9::BringToFront() {
    raise();
}

void TAForm9::CentreOverMainWindow() {
    QRect over;
    // mainWindow_ is a QPointer, so it reads as null once the main window is destroyed; the
    // screen's free area then takes its place. If neither gives a rectangle, the window stays
    // where it is.
    if (mainWindow_ && mainWindow_->isVisible()) {
        over = mainWindow_->frameGeometry();
    } else if (const QScreen* s = screen()) {
        over = s->availableGeometry();
    }
    if (over.isValid()) move(over.center() - rect().center());
}

// Spontaneous show and hide events (the desktop minimising or restoring the window) are no
// showing or hiding of the window by the program.
void TAForm9::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    CentreOverMainWindow();
    FormShow();
}

void TAForm9::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Without this test, minimising the window from the desktop would clear SyncIdet and reset the
    // displays in mid-run.
    if (!event->spontaneous()) FormHide();
}

void TAForm9::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
}

void TAForm9::FormShow() {
    // The mark left by an earlier stop must go before the timer ticks, or Timer_OtkSlashTimer
    // would close the new window at once.
    app_.run.SyncOstanovlena = false;
    app_.run.SyncIdet = true;
    gauge_->setValue(0);
    labelOK_->setText(Q(app_.run.PutiZapuska()).trimmed());
    // Listed runs overwrite the text just set; PutiZapuska stands only while the list is empty.
    if (!runs_.empty()) ShowRuns();
    // Opened while paused, the window says so at once instead of sitting at 0 %.
    ShowPause(app_.run.PauzaVse, app_.run.PauzaVse);
}

void TAForm9::FormHide() {
    app_.run.SyncIdet = false;
    timerOtkSlash_.stop();
    gauge_->setValue(100);
    // Emitted last, so that listeners find the run flag cleared and the timer stopped.
    emit formHidden();
}

// Runs before the window is hidden, so FormHide still follows and does the common part. PrervatVse
// is raised only with OsnPotok off.
void TAForm9::FormClose() {
    app_.run.SyncOstanovlena = true;
    app_.run.SyncIdet = false;
    if (!app_.opt.OsnPotok) app_.run.PrervatVse = true;
    ZvukSignal(app_);
}

// A stopped run closes the window (a stop). A run that finished, or ended with every worker
// thread gone, only hides it: that is no stop, and the window must not stay behind frozen.
void TAForm9::Timer_OtkSlashTimer() {
    // The stop is tested first, so a stopped run takes the closing path even with the gauge at
    // 100.
    if (app_.run.SyncOstanovlena) {
        close();
        return;
    }
    // With OsnPotok on, a full gauge is not enough to hide the window; ProgonyZakoncheny has to
    // confirm the end.
    const bool finished = !app_.opt.OsnPotok && gauge_->value() >= 100;
    if (finished || ProgonyZakoncheny(app_)) hide();
}

void TAForm9::PauseChanged(bool paused) {
    // A hidden window can skip the change, because FormShow reads the current pause state itself.
    if (isVisible()) ShowPause(paused, true);
}

void TAForm9::ShowPause(bool paused, bool withHint) {
    const QString text = runControl_.PauseText();
    const QString product = QLatin1String(kProductName);
    setWindowTitle(paused ? product + QStringLiteral("  -  ") + text : product);
    pauseButton_->setIcon(PauseIcon(paused));
    if (withHint) pauseButton_->setToolTip(Padded(text));
    // QProgressBar replaces %p with the percent, so a pause at 40 reads "40%  -  " followed by the
    // pause text.
    gauge_->setFormat(paused ? QStringLiteral("%p%  -  ") + text : QStringLiteral("%p%"));
}

}  // namespace zd
