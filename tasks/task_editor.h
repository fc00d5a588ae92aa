// The editor of a task, the group "Настройки заданий": paths, note, weekdays or a date, the
// time and the pause flag, with the input check that guards adding and editing.
#pragma once

#include <QGroupBox>
#include <array>
#include <functional>
#include <optional>

#include "core/app.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace zd {

class TaskEditor final : public QGroupBox {
    Q_OBJECT
  public:
    explicit TaskEditor(App& app, QWidget* parent = nullptr);

    // Whether the editor's values may become a task; skip is the index of the task being
    // edited (-1 for a new one). Incomplete input (a path, a valid time, a weekday or a date
    // missing) and a duplicate are refused with a warning that says what is wrong; a pair whose
    // copy nests with another task's is accepted with a warning.
    bool ProverkaVvoda(int skip);
    // Writes the editor's values into the task, measures its folders, recomputes the
    // remaining times.
    void ZapolnitZadan(AListZadan& task);
    // The pause box follows the task the form shows when the task list's menu pauses or
    // resumes it: Edit would otherwise undo the change.
    void ShowPause(bool paused);
    // Shows the task in the editor. A pending edit-as copies the task's schedule, note and
    // pause flag onto the marked tasks; true when that happened.
    bool ZagruzRedaktor(const AListZadan& task);
    // Blanks of the time field become zeros.
    void NormVremya();

    // The folder chooser the page's choose-folder buttons share fills the path edits.
    std::function<void(QLineEdit*)> vybratPapku;
    void Button_OtkudaClick();
    void Button_KudaClick();
    // Opens the editor of the task's exclusions (ExclusionsDialog).
    void Button_ExclusionsClick();
    // A new task starts with the versions settings of the options.
    void ShowVersionsDefaults();
    void Time_ZadanDblClick();
    void Date_ZadanDblClick();
    // Opens the drop-down calendar below the date field.
    void Kalendar();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The folder the task will change, as a tooltip of Edit_Kuda.
    void PokazatKopiyu();
    void BuildControls();
    void BuildLayout();
    // The time of the field as a fraction of a day; nothing when it does not parse.
    std::optional<TDateTime> Vremya() const;
    // The day number of the date field, 0 when it holds no date.
    std::int32_t Data() const;
    std::uint8_t Maska() const;
    // The warning about task p (a duplicate, or a copy that nests); detail follows the pair's
    // path text.
    void Dublikat(const AListZadan& p, const std::string& detail);
    // The warning of refused input (the string-table entry that says what is missing); false.
    bool Otkaz(int entry);
    // Warns when the editor's pair mirrors into, or around, the copy of another task (not the
    // one at skip): their runs would undo each other. The input is accepted all the same.
    void PredupreditVlozhenie(int skip);
    bool WeekdayMouse(QCheckBox* box, QEvent* event);

    App& app_;
    QLabel *labelOtkuda_, *labelKuda_, *labelPrim_, *labelIli_, *labelDate_, *labelTime_;
    QLineEdit *otkuda_, *kuda_, *prim_, *date_, *time_;
    QToolButton *buttonOtkuda_, *buttonKuda_, *buttonExclusions_;
    // The exclusions of the task shown, as the exclusions editor last left them.
    std::vector<std::string> patterns_;
    bool deleteExcluded_ = false;
    QLabel *labelVersions_, *labelCap_;
    QSpinBox *keepDays_, *capMb_;
    std::array<QCheckBox*, 7> dni_{};
    QCheckBox* pause_;
    QCheckBox* dblBox_ = nullptr;  // weekday box whose double-click release is swallowed
};

}  // namespace zd
