/*
 * Builds a form for one task and moves data between its fields and a task record. ZagruzRedaktor
 * fills the form, ProverkaVvoda checks it against the list in app_, and ZapolnitZadan writes it to
 * a record without checking, so the check has to come first. The widgets themselves hold the
 * input; Vremya, Data and Maska parse it afresh on each call. The date and time fields and the
 * weekday boxes send their events through eventFilter, which adds the double-click actions.
 */
#include "tasks/task_editor.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QToolButton>
#include <cmath>

#include "core/app_state.h"
#include "core/formatting.h"
#include "core/notifications.h"
#include "core/schedule.h"
#include "core/strtab.h"
#include "sync/nested_copies.h"
#include "sync/taskrun.h"
#include "tasks/task_texts.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// Monday first: index i means the same day here, in dni_, in DnNedel and in the captions from
// kStrMondayShort on.
constexpr std::array<const char*, 7> kDni = {"Check_Pn", "Check_Vt", "Check_Sr", "Check_Cht",
                                             "Check_Pt", "Check_Sb", "Check_Vs"};

// An input mask for a date or time pattern: digits where the pattern has letters, every
// other character literal; blanks mark the empty places.
QString MaskaIzFormata(const QString& pattern) {
    // The pattern dd.MM.yyyy becomes 99\.99\.9999 followed by the blank setting. The backslash
    // keeps a separator literal even if it has a meaning of its own in masks.
    QString mask;
    for (const QChar c : pattern)
        mask += c.isLetter() ? QString(u'9') : QString(u'\\') + c;
    return mask + QStringLiteral("; ");
}

// Leading and trailing blanks and control characters removed.
std::string Obrezat(const QString& text) {
    std::string s = S(text);
    const auto first = s.find_first_not_of(" \t\r\n");
    // Text made of blanks alone has nothing to keep, and substr would throw if given npos.
    if (first == std::string::npos) return {};
    // In "  /a " the first kept character is at 2 and the last at 3, so the length is 3 - 2 + 1 =
    // 2.
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Times compare on the millisecond grid: a time read from the data file and the same time
// typed again may differ in the last bit.
bool OdnoVremya(TDateTime a, TDateTime b) {
    return std::llround(a * kSecPerDay * 1000) == std::llround(b * kSecPerDay * 1000);
}

QLineEdit* NewEdit(const char* name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* NewLabel(const char* name, const std::string& text, QWidget* parent) {
    auto* l = new QLabel(Q(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

}  // namespace

TaskEditor::TaskEditor(App& app, QWidget* parent) : QGroupBox(parent), app_(app) {
    setObjectName(QStringLiteral("GroupBox_NastrZadan"));
    setTitle(Q(app.strtab(kStrTaskSettings)));
    // The controls must exist before BuildLayout places them.
    BuildControls();
    BuildLayout();
}

void TaskEditor::BuildControls() {
    labelOtkuda_ = NewLabel("Label_Otkuda", app_.strtab(kStrSource), this);
    labelKuda_ = NewLabel("Label_Kuda", app_.strtab(kStrDestination), this);
    labelPrim_ = NewLabel("Label_Prim", app_.strtab(kStrNote), this);
    labelIli_ = NewLabel("Label_ILI", app_.strtab(kStrOr), this);
    labelDate_ = NewLabel("Label_DateZadan", app_.strtab(kStrDate), this);
    labelTime_ = NewLabel("Label_TimeZadan", app_.strtab(kStrTime), this);
    otkuda_ = NewEdit("Edit_Otkuda", this);
    kuda_ = NewEdit("Edit_Kuda", this);
    prim_ = NewEdit("Edit_Prim", this);
    date_ = NewEdit("Date_Zadan", this);
    // TekstDaty and DenIzTeksta write and read this field with the default QLocale as well; the
    // mask has to follow the same locale.
    date_->setInputMask(MaskaIzFormata(KratkDataFormat(QLocale())));
    time_ = NewEdit("Time_Zadan", this);
    time_->setInputMask(
        MaskaIzFormata(QStringLiteral("hh") + Q(app_.fmt.timeSep) + QStringLiteral("mm")));
    time_->setAlignment(Qt::AlignCenter);
    QAction* calendar = date_->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                         QLineEdit::TrailingPosition);
    calendar->setObjectName(QStringLiteral("Date_ZadanCalendar"));
    connect(calendar, &QAction::triggered, this, &TaskEditor::Kalendar);
    for (QLineEdit* e : {date_, time_}) {
        // An empty masked field displays blanks, which are often narrower than digits, so the
        // width is measured with zeros in their place.
        const QString widest = e->displayText().replace(u' ', u'0');
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(widest) + 24);
        e->installEventFilter(this);
    }
    date_->setMaximumWidth(date_->maximumWidth() + date_->sizeHint().height());  // the calendar
    const QString hint = Q(" " + app_.strtab(kStrChooseFolder) + " ");
    buttonOtkuda_ = new QToolButton(this);
    buttonKuda_ = new QToolButton(this);
    buttonOtkuda_->setObjectName(QStringLiteral("Button_Otkuda"));
    buttonKuda_->setObjectName(QStringLiteral("Button_Kuda"));
    for (QToolButton* b : {buttonOtkuda_, buttonKuda_}) {
        b->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        b->setToolTip(hint);
    }
    connect(buttonOtkuda_, &QToolButton::clicked, this, &TaskEditor::Button_OtkudaClick);
    connect(buttonKuda_, &QToolButton::clicked, this, &TaskEditor::Button_KudaClick);
    for (std::size_t i = 0; i < 7; ++i) {
        dni_[i] = new QCheckBox(Q(app_.strtab(kStrMondayShort + static_cast<int>(i))), this);
        dni_[i]->setObjectName(QString::fromLatin1(kDni[i]));
        dni_[i]->installEventFilter(this);
    }
    pause_ = new QCheckBox(Q(app_.strtab(kStrPaused)), this);
    pause_->setObjectName(QStringLiteral("Check_NaPause"));
    for (QLineEdit* e : {otkuda_, kuda_})
        connect(e, &QLineEdit::textChanged, this, &TaskEditor::PokazatKopiyu);
}

void TaskEditor::PokazatKopiyu() {
    // A temporary task carries the typed paths to TekstKopii. It runs on every change of either
    // path, and the tooltip stays empty until both are filled in.
    AListZadan t;
    t.Otkuda = S(otkuda_->text().trimmed());
    t.Kuda = S(kuda_->text().trimmed());
    kuda_->setToolTip(t.Otkuda.empty() || t.Kuda.empty() ? QString() : TekstKopii(app_, t));
}

void TaskEditor::BuildLayout() {
    auto* grid = new QGridLayout(this);
    grid->addWidget(labelOtkuda_, 0, 0);
    grid->addWidget(otkuda_, 0, 1);
    grid->addWidget(buttonOtkuda_, 0, 2);
    grid->addWidget(labelKuda_, 1, 0);
    grid->addWidget(kuda_, 1, 1);
    grid->addWidget(buttonKuda_, 1, 2);
    grid->addWidget(labelPrim_, 2, 0);
    // Spans two columns because this row has no folder button.
    grid->addWidget(prim_, 2, 1, 1, 2);
    auto* schedule = new QHBoxLayout;
    for (QCheckBox* box : dni_)
        schedule->addWidget(box);
    for (QWidget* w :
         std::initializer_list<QWidget*>{labelIli_, labelDate_, date_, labelTime_, time_, pause_})
        schedule->addWidget(w);
    schedule->addStretch();
    grid->addLayout(schedule, 3, 0, 1, 3);
}

bool TaskEditor::eventFilter(QObject* watched, QEvent* event) {
    // These two actions do not consume the event: it still goes on to the field. For a weekday
    // box, WeekdayMouse decides whether the box gets to see it.
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == time_) Time_ZadanDblClick();
        if (watched == date_) Date_ZadanDblClick();
    }
    for (QCheckBox* box : dni_)
        if (watched == box) return WeekdayMouse(box, event);
    return QGroupBox::eventFilter(watched, event);
}

// A double-click on a weekday sets all seven to the state the box has at that moment, after
// the click that began the double-click toggled it; the release that ends it is swallowed so
// that it toggles nothing more.
bool TaskEditor::WeekdayMouse(QCheckBox* box, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A new press forgets an unfinished double-click, so its release is not mistaken for
            // the one to swallow.
            dblBox_ = nullptr;
            return false;
        case QEvent::MouseButtonDblClick: {
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
            // Starting from an unchecked box, the first click checks it, this reads true, and all
            // seven boxes become checked.
            const bool state = box->isChecked();
            for (QCheckBox* b : dni_)
                b->setChecked(state);
            dblBox_ = box;
            return true;
        }
        case QEvent::MouseButtonRelease:
            // Only the release that follows a handled double-click on the same box is swallowed;
            // ordinary clicks pass through and toggle as usual.
            if (box != dblBox_) return false;
            // The box does not get this release, so its pressed state is cleared by hand.
            box->setDown(false);
            dblBox_ = nullptr;
            return true;
        default:
            return false;
    }
}

void TaskEditor::Time_ZadanDblClick() {
    time_->setText(Q(FormatHhNn(app_.clock.Now(), app_.fmt.timeSep)));
}

void TaskEditor::Date_ZadanDblClick() {
    // The whole part of the clock value is the day number; floor drops the time of day.
    date_->setText(TekstDaty(static_cast<std::int32_t>(std::floor(app_.clock.Now())), QLocale()));
}

// The drop-down calendar of the date field; weeks start on Monday.
void TaskEditor::Kalendar() {
    auto* popup = new QCalendarWidget(this);
    popup->setObjectName(QStringLiteral("Date_ZadanPopup"));
    popup->setWindowFlags(Qt::Popup);
    // Every opening creates a new calendar, which deletes itself on closing.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFirstDayOfWeek(Qt::Monday);
    const std::int32_t day = Data();
    const auto today = static_cast<std::int32_t>(std::floor(app_.clock.Now()));
    // Opens on the date in the field, or on today when Data() gives 0.
    popup->setSelectedDate(DataIzDnya(day != 0 ? day : today));
    connect(popup, &QCalendarWidget::clicked, this, [this, popup](QDate date) {
        date_->setText(TekstDaty(DenIzDaty(date), QLocale()));
        popup->close();
    });
    // A popup is a window of its own, placed in screen coordinates, so the field's lower left
    // corner must be converted.
    popup->move(date_->mapToGlobal(QPoint(0, date_->height())));
    popup->show();
}

void TaskEditor::Button_OtkudaClick() {
    // The folder chooser is a callback set from outside; until it is set, the button does nothing.
    if (vybratPapku) vybratPapku(otkuda_);
}

void TaskEditor::Button_KudaClick() {
    if (vybratPapku) vybratPapku(kuda_);
}

void TaskEditor::NormVremya() {
    // Blank digit places become zeros: "1 :3 " turns into 10:30, and an untouched field into
    // 00:00. displayText() is needed because text() leaves the blanks out.
    time_->setText(time_->displayText().replace(u' ', u'0'));
}

std::optional<TDateTime> TaskEditor::Vremya() const {
    const QString text = time_->displayText();
    // The minutes start after a separator whose length comes from the settings.
    const auto sep = static_cast<qsizetype>(Q(app_.fmt.timeSep).size());
    bool okH = false, okM = false;
    const int h = text.left(2).toInt(&okH);
    const int m = text.mid(2 + sep, 2).toInt(&okM);
    if (!okH || !okM || h > 23 || m > 59) return std::nullopt;
    // The result is a fraction of a day: 07:05 gives (25200000 + 300000) / 86400000, about 0.2951.
    return (h * 3600000.0 + m * 60000.0) / 86400000.0;
}

std::int32_t TaskEditor::Data() const {
    return DenIzTeksta(date_->displayText(), QLocale());
}

std::uint8_t TaskEditor::Maska() const {
    // Goes through a temporary task so that MaskaDnei builds this mask as it does for listed
    // tasks, which makes the two comparable.
    AListZadan t;
    for (std::size_t i = 0; i < 7; ++i)
        t.DnNedel[i] = dni_[i]->isChecked();
    return MaskaDnei(t);
}

bool TaskEditor::ProverkaVvoda(int skip) {
    // Letter case counts: /data and /DATA are two folders.
    const std::string s = Obrezat(otkuda_->text());
    const std::string d = Obrezat(kuda_->text());
    // With both paths empty, the source is the one reported.
    if (s.empty() || d.empty()) return Otkaz(s.empty() ? 118 : 119);
    // Fills the blanks before Vremya reads the field, so an untouched time passes as midnight
    // instead of being refused.
    NormVremya();
    const std::optional<TDateTime> t = Vremya();
    if (!t) return Otkaz(kMsgBadTime);
    const std::uint8_t m = Maska();
    const std::int32_t n = Data();
    // With no weekday checked, the day number must be above 9998 for the task to have a schedule.
    if (m == 0 && n <= 9998) return Otkaz(kMsgNoDayOrDate);
    for (std::size_t i = 0; i < app_.LisZadan.size(); ++i) {
        const AListZadan& p = *app_.LisZadan[i];
        // The entry at index skip is left out, so a task being edited does not clash with itself.
        // Only entries with both paths equal go on to the schedule checks.
        if (static_cast<int>(i) == skip || p.Otkuda != s || p.Kuda != d) continue;
        if (OdnoVremya(p.Time, *t) && MaskaDnei(p) == m && p.Date == n) {
            Dublikat(p, " " + app_.strtab(kStrAlreadyInList));
            return false;
        }
        // Once either task has a date, sharing a weekday is no clash; only the full match above
        // counts.
        if (p.Date >= 9999 || n >= 9999) continue;
        // Two weekly tasks clash on any shared weekday, even at different times: Mon and Wed at
        // 08:00 against Wed and Fri at 20:00 is refused at k = 2, naming Wednesday.
        for (std::size_t k = 0; k < 7; ++k) {
            if (!p.DnNedel[k] || !dni_[k]->isChecked()) continue;
            const std::string den = app_.strtab(kStrMondayShort + static_cast<int>(k));
            Dublikat(p, "  -  " + den + "  -  " + app_.strtab(kStrAlreadyInList));
            return false;
        }
    }
    // Nested copies only bring a warning; the input is accepted all the same.
    PredupreditVlozhenie(skip);
    return true;
}

void TaskEditor::PredupreditVlozhenie(int skip) {
    AListZadan t;
    t.Otkuda = Obrezat(otkuda_->text());
    t.Kuda = Obrezat(kuda_->text());
    for (std::size_t i = 0; i < app_.LisZadan.size(); ++i) {
        const AListZadan& p = *app_.LisZadan[i];
        if (static_cast<int>(i) == skip || !KopiiVlozheny(t, p)) continue;
        Dublikat(p, "  -  " + app_.strtab(kMsgCopiesNest));
        // One warning is enough: the walk ends at the first listed task whose copy nests with this
        // one.
        return;
    }
}

// Returns false in every case, so a check can report and refuse in a single return statement.
bool TaskEditor::Otkaz(int entry) {
    OknoPredupr(app_, app_.strtab(entry), true, 0);
    return false;
}

void TaskEditor::Dublikat(const AListZadan& p, const std::string& detail) {
    OknoPredupr(app_, TekstPuti(p.Otkuda, p.Kuda, true) + detail, true, 0);
}

void TaskEditor::ZapolnitZadan(AListZadan& task) {
    task.Otkuda = Obrezat(otkuda_->text());
    task.Kuda = Obrezat(kuda_->text());
    task.Prim = Obrezat(prim_->text());
    NormVremya();
    // An unreadable time would become midnight here; ProverkaVvoda refuses such a time beforehand.
    task.Time = Vremya().value_or(0);
    for (std::size_t i = 0; i < 7; ++i)
        task.DnNedel[i] = dni_[i]->isChecked();
    // An empty date field makes the task weekly; otherwise a weekday wins over the date
    // field and an edited dated task keeps its date.
    const std::int32_t n = Data();
    // When a date is typed and a weekday is checked, neither branch runs: a record holding 45000
    // keeps it even if the field says 45010.
    if (n == 0) {
        task.Date = 0;
    } else if (Maska() == 0) {
        task.Date = n;
    }
    task.NaPause = pause_->isChecked();
    // The box is cleared only after its state has been copied, so the pause does not carry over to
    // the next task entered.
    pause_->setChecked(false);
    std::int64_t source = 0, dest = 0;
    // These calls come after the record has its new paths and schedule. The two totals are not
    // used here.
    ObnovRazmery(app_, task, source, dest);
    PereschetOstal(app_);
    ZvukSignal(app_);
}

void TaskEditor::ShowPause(bool paused) {
    pause_->setChecked(paused);
}

bool TaskEditor::ZagruzRedaktor(const AListZadan& task) {
    otkuda_->setText(Q(task.Otkuda));
    kuda_->setText(Q(task.Kuda));
    prim_->setText(Q(task.Prim));
    time_->setText(Q(FormatHhNn(task.Time, app_.fmt.timeSep)));
    NormVremya();
    for (std::size_t i = 0; i < 7; ++i)
        dni_[i]->setChecked(task.DnNedel[i]);
    pause_->setChecked(task.NaPause);
    // Day numbers below 10000 are shown as an empty date field.
    if (task.Date < 10000) {
        date_->clear();
    } else {
        date_->setText(TekstDaty(task.Date, QLocale()));
    }
    // Reads and clears the request in one step, so it is served once; without a request, loading
    // ends with the form filled.
    if (!app_.run.RedaktKak.exchange(false)) return false;
    for (auto& p : app_.LisZadan) {
        if (!p->RedTimZ) continue;
        // Clears the mark so that a later request does not change this entry again. The values
        // come from task, not from the form, and the entry's own paths stay as they are.
        p->RedTimZ = false;
        p->Prim = task.Prim;
        p->DnNedel = task.DnNedel;
        p->Time = task.Time;
        p->Date = task.Date;
        p->NaPause = task.NaPause;
    }
    // True tells the caller that a bulk edit was requested, even if no entry was marked.
    return true;
}

}  // namespace zd
