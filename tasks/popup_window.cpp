/*
 * Keeps a list of messages and shows one at a time in a frameless corner window with buttons to
 * browse and delete. Adding a message starts a cycle: the window shows at a fixed opacity,
 * hideTimer_ waits out the display time, then fadeTimer_ lowers the opacity step by step until
 * DropAll empties the list and hides the window. Emptying the list sets current_ to -1; otherwise
 * it indexes a message. Code that changes the list, the index or the counter format must call
 * ShowCurrent afterwards to bring labels and buttons into line.
 */
#include "tasks/popup_window.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <algorithm>

#include "core/strtab.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// The window shows at 200 of 255 and fades out from there in steps of 5.
constexpr int kAlpha = 200;
constexpr int kFadeStep = 5;
// From 200 in steps of 5, the fade takes 40 ticks, about 320 ms at this interval.
constexpr int kFadeTickMs = 8;

QString Padded(std::size_t entry) {
    return QLatin1Char(' ') + Q(BuiltinTable(0)[entry]) + QLatin1Char(' ');
}

// The screen the window is on (or will be on once shown); empty without a screen.
QRect ScreenRect(const QWidget& w, bool availableOnly) {
    const QScreen* s = w.screen();
    if (!s) return {};
    // The full geometry serves to size the window, the available one to place it clear of panels
    // and taskbars.
    return availableOnly ? s->availableGeometry() : s->geometry();
}

}  // namespace

// Fills the first two %d in order, without printf, so a format with fewer placeholders is harmless
// and further ones stay as they are. The search resumes behind the inserted digits: "%d / %d" with
// 2 and 15 becomes "2 / 15".
QString FormatCounter(const QString& format, int number, int count) {
    QString out = format;
    qsizetype from = 0;
    for (const int n : {number, count}) {
        const qsizetype at = out.indexOf(QLatin1String("%d"), from);
        if (at < 0) break;
        const QString digits = QString::number(n);
        out.replace(at, 2, digits);
        from = at + digits.size();
    }
    return out;
}

PopupWindow::PopupWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      counterFormat_(QStringLiteral("%d ") + Q(BuiltinTable(0)[96]) + QStringLiteral(" %d")) {
    setObjectName(QStringLiteral("AdvAlertWindow1"));
    // A new report must not take the keyboard focus from the window the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Creates the widgets that SetHint and ShowCurrent use below, so it has to come first.
    BuildControls();
    SetHint(PopupButton::Close, Padded(93));
    SetHint(PopupButton::Next, Padded(94));
    SetHint(PopupButton::Previous, Padded(95));
    SetHint(PopupButton::Delete, Padded(16));
    // A zero screen yields the minimum, 550 × 160, until StilVspOkna supplies a real one.
    setFixedSize(PopupSizeForScreen(QSize(0, 0)));
    hideTimer_.setSingleShot(true);
    // The overload without arguments is chosen so that the fade runs at the interval set below.
    connect(&hideTimer_, &QTimer::timeout, &fadeTimer_, qOverload<>(&QTimer::start));
    fadeTimer_.setInterval(kFadeTickMs);
    connect(&fadeTimer_, &QTimer::timeout, this, &PopupWindow::FadeStep);
    ShowCurrent();
}

QToolButton* PopupWindow::AddButton(const char* name, const QIcon& icon) {
    auto* b = new QToolButton(this);
    b->setObjectName(QLatin1String(name));
    b->setIcon(icon);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void PopupWindow::BuildControls() {
    previous_ = AddButton("Button_Predyd", style()->standardIcon(QStyle::SP_ArrowLeft));
    next_ = AddButton("Button_Sled", style()->standardIcon(QStyle::SP_ArrowRight));
    delete_ = AddButton("Button_Udal", style()->standardIcon(QStyle::SP_TrashIcon));
    close_ = AddButton("Button_Zakr", style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    counter_ = new QLabel(this);
    counter_->setObjectName(QStringLiteral("Label_Schetchik"));
    text_ = new QLabel(this);
    text_->setObjectName(QStringLiteral("Label_Tekst"));
    // Reports arrive as HTML paragraphs from PopupQueue.
    text_->setTextFormat(Qt::RichText);
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    text_->setContentsMargins(4, 1, 4, 1);
    QFont font = text_->font();
    font.setPixelSize(13);
    text_->setFont(font);

    // Kept as a member because paintEvent measures the caption strip by it.
    captionRow_ = new QHBoxLayout;
    captionRow_->addWidget(previous_);
    captionRow_->addWidget(counter_);
    captionRow_->addWidget(next_);
    captionRow_->addStretch(1);
    captionRow_->addWidget(delete_);
    captionRow_->addWidget(close_);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(2, 2, 2, 2);
    box->addLayout(captionRow_);
    box->addWidget(text_, 1);

    connect(previous_, &QToolButton::clicked, this, &PopupWindow::Previous);
    connect(next_, &QToolButton::clicked, this, &PopupWindow::Next);
    connect(delete_, &QToolButton::clicked, this, &PopupWindow::DeleteCurrent);
    connect(close_, &QToolButton::clicked, this, &PopupWindow::AdvAlertWindow1Close);
}

// Jumps to the new message even if the user is reading an older one, and gives the window a full
// display time again.
void PopupWindow::DobavVspOkno(const QString& text) {
    messages_.append(text);
    current_ = Count() - 1;
    ShowCurrent();
    StartDisplay();
}

// Both timers stop first, so that no pending tick fades an emptied window. With current_ at -1 and
// a count of 0, ShowCurrent blanks the labels and disables browsing and deleting.
void PopupWindow::DropAll() {
    hideTimer_.stop();
    fadeTimer_.stop();
    messages_.clear();
    current_ = -1;
    ShowCurrent();
    hide();
}

void PopupWindow::AdvAlertWindow1Close() {
    DropAll();
}

void PopupWindow::SetDisplayTime(int ms) {
    // A negative time counts as 0, which starts the fade almost at once. A wait already running
    // keeps its old length.
    displayTime_ = std::max(ms, 0);
}

void PopupWindow::StilVspOkna(int skinIndex, QSize screenSize) {
    style_ = PopupStyleForSkin(skinIndex);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, PopupColoursOf(style_).text);
    setPalette(pal);
    // Without a usable size the window's own screen is taken; with no screen either, the size is
    // empty and the minimum applies.
    if (!screenSize.isValid()) screenSize = ScreenRect(*this, false).size();
    setFixedSize(PopupSizeForScreen(screenSize));
    // A new size moves the far edges, so a visible window is placed again; a hidden one is placed
    // when shown.
    if (isVisible()) PlaceInCorner();
    update();
}

QToolButton* PopupWindow::ButtonOf(PopupButton button) const {
    switch (button) {
        case PopupButton::Close:
            return close_;
        case PopupButton::Next:
            return next_;
        case PopupButton::Previous:
            return previous_;
        case PopupButton::Delete:
            break;
    }
    return delete_;
}

void PopupWindow::SetHint(PopupButton button, const QString& hint) {
    ButtonOf(button)->setToolTip(hint);
}

QString PopupWindow::Hint(PopupButton button) const {
    return ButtonOf(button)->toolTip();
}

void PopupWindow::SetCounterFormat(const QString& format) {
    counterFormat_ = format;
    ShowCurrent();
}

QString PopupWindow::CounterText() const {
    return messages_.isEmpty() ? QString() : FormatCounter(counterFormat_, current_ + 1, Count());
}

QString PopupWindow::CurrentText() const {
    return messages_.isEmpty() ? QString() : messages_.at(current_);
}

// Browsing leaves the timers alone, so the window still fades on schedule.
void PopupWindow::Next() {
    if (current_ + 1 >= Count()) return;
    ++current_;
    ShowCurrent();
}

void PopupWindow::Previous() {
    if (current_ <= 0) return;
    --current_;
    ShowCurrent();
}

void PopupWindow::DeleteCurrent() {
    if (messages_.isEmpty()) return;
    messages_.removeAt(current_);
    if (messages_.isEmpty()) {
        DropAll();
        return;
    }
    // The index now points at the message after the deleted one. If the last was deleted it steps
    // back: with three messages and index 2, two remain and it becomes 1.
    current_ = std::min(current_, Count() - 1);
    ShowCurrent();
}

void PopupWindow::ShowCurrent() {
    text_->setText(CurrentText());
    counter_->setText(CounterText());
    previous_->setEnabled(current_ > 0);
    next_->setEnabled(current_ + 1 < Count());
    delete_->setEnabled(!messages_.isEmpty());
}

void PopupWindow::PlaceInCorner() {
    const QRect area = ScreenRect(*this, true);
    if (area.isEmpty()) return;
    // QRect::right() is the last pixel inside, hence the + 1: an area of 0 to 1919 and a width of
    // 550 give x = 1370.
    move(area.right() + 1 - width(), area.bottom() + 1 - height());
}

void PopupWindow::StartDisplay() {
    // Cancels a fade in progress and restores the opacity, 200 / 255 or about 0.78. A visible
    // window is not moved, and starting hideTimer_ again restarts its wait.
    fadeTimer_.stop();
    alpha_ = kAlpha;
    setWindowOpacity(alpha_ / 255.0);
    if (!isVisible()) {
        PlaceInCorner();
        show();
    }
    hideTimer_.start(displayTime_);
}

// Messages that have been shown are not kept once the window has faded out.
void PopupWindow::FadeStep() {
    alpha_ -= kFadeStep;
    if (alpha_ > 0) {
        setWindowOpacity(alpha_ / 255.0);
        return;
    }
    DropAll();
    // Restored only after DropAll has hidden the window; done earlier, it would flash up again at
    // the end of the fade.
    alpha_ = kAlpha;
    setWindowOpacity(alpha_ / 255.0);
}

void PopupWindow::paintEvent(QPaintEvent*) {
    const PopupColours c = PopupColoursOf(style_);
    QPainter p(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, c.top);
    gradient.setColorAt(1, c.bottom);
    p.fillRect(rect(), gradient);
    // Drawn over the gradient, from the top edge to just below the button row, so it follows the
    // row's height.
    p.fillRect(QRect(0, 0, width(), captionRow_->geometry().bottom() + 2), c.caption);
    p.setPen(c.border);
    // A one-pixel pen draws the right and bottom lines at x + width and y + height, outside the
    // window unless the rectangle is made one pixel smaller.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace zd
