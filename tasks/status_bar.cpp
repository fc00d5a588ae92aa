/*
 * Builds a status bar from labels and a progress bar and keeps their widths in step with it. The
 * credit label and the gauge share one place, one hidden while the other shows. The first panel's
 * width depends on the bar's width and on the clock's, so a change of either leads to Relayout.
 */
#include "tasks/status_bar.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <algorithm>

namespace zd {

namespace {

// Room around the clock text inside its panel.
constexpr int kClockPadding = 16;

}  // namespace

// bar_ must stay declared ahead of the panels: NewPanel and the gauge take it as parent while the
// members are being initialised.
StatusBarParts::StatusBarParts(QObject* parent)
    : QObject(parent),
      bar_(new QStatusBar),
      panel1_(NewPanel("StatusPanel1")),
      panel2_(NewPanel("StatusPanel2")),
      gauge1_(new QProgressBar(bar_)),
      pause_(NewPanel("StatusPanelPause")),
      panel3_(NewPanel("StatusPanel3")) {
    bar_->setObjectName(QStringLiteral("StatusBar1"));
    gauge1_->setObjectName(QStringLiteral("Gauge1"));
    gauge1_->setRange(0, 100);
    gauge1_->setValue(0);
    gauge1_->setTextVisible(true);
    gauge1_->hide();
    panel2_->setAlignment(Qt::AlignCenter);
    // The file-name and clock panels keep the widths given them; the credit takes the rest.
    for (QLabel* fixed : {panel1_, panel3_})
        fixed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    pause_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pause_->hide();
    bar_->addWidget(panel1_);
    bar_->addWidget(panel2_, 1);
    bar_->addWidget(gauge1_, 1);
    bar_->addPermanentWidget(pause_);
    bar_->addPermanentWidget(panel3_);
    bar_->installEventFilter(this);
    Relayout(bar_->width());
}

StatusBarParts::~StatusBarParts() {
    // The QPointer turns null if a window has already destroyed the bar; a bar with a parent is
    // left to that parent.
    if (bar_ && !bar_->parent()) delete bar_;
}

QLabel* StatusBarParts::NewPanel(const char* name) {
    auto* label = new QLabel(bar_);
    label->setObjectName(QLatin1String(name));
    // Ignored keeps a long text from forcing the bar wider; the constructor replaces it for some
    // panels.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

void StatusBarParts::SetFileName(const QString& name) {
    panel1_->setText(name);
}
void StatusBarParts::SetCredit(const QString& text) {
    panel2_->setText(text);
}

// The clock panel only grows, so the panels beside it do not jump with every second.
void StatusBarParts::SetClock(const QString& text) {
    panel3_->setText(text);
    const int needed = panel3_->fontMetrics().horizontalAdvance(text) + kClockPadding;
    // setFixedWidth sets the minimum too, so minimumWidth() is the widest need so far: at 70, a
    // need of 66 stops here and 74 widens the panel.
    if (needed <= panel3_->minimumWidth()) return;
    panel3_->setFixedWidth(needed);
    Relayout(windowWidth_);
}

void StatusBarParts::ShowGauge(int percent) {
    SetPercent(percent);
    panel2_->hide();
    gauge1_->show();
}

void StatusBarParts::SetPercent(int percent) {
    gauge1_->setValue(std::clamp(percent, 0, 100));
}
void StatusBarParts::SetPauseText(const QString& text) {
    pause_->setText(text);
    pause_->setVisible(!text.isEmpty());
    // The progress bar replaces %p with its percentage: at 40 with a text of X it reads "40%  -
    // X".
    gauge1_->setFormat(text.isEmpty() ? QStringLiteral("%p%") : QStringLiteral("%p%  -  ") + text);
}

int StatusBarParts::GaugeValue() const {
    return gauge1_->value();
}
bool StatusBarParts::GaugeVisible() const {
    return !gauge1_->isHidden();
}

void StatusBarParts::SbrosStatusa() {
    panel1_->clear();
    gauge1_->hide();
    panel2_->show();
}

void StatusBarParts::Relayout(int windowWidth) {
    windowWidth_ = windowWidth;
    // A width of 1000 with a clock of 100 gives 300; max() keeps a bar narrower than its clock
    // from yielding a negative width.
    panel1_->setFixedWidth(std::max(0, (windowWidth - panel3_->minimumWidth()) / 3));
}

bool StatusBarParts::eventFilter(QObject* watched, QEvent* event) {
    const auto* bar = qobject_cast<QWidget*>(watched);
    if (bar && event->type() == QEvent::Resize) Relayout(bar->width());
    return QObject::eventFilter(watched, event);
}

}  // namespace zd
