// The page "Настройки": every option as a control, the language and the skin. The options take
// effect with the apply button; Check_NeUdal, Check_CopyRandonFiles and the option items of the
// folder-pane and task-list menus change theirs at once.
#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "core/app.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QHBoxLayout;
class QVBoxLayout;

namespace zd {

class SettingsPage final : public QWidget {
    Q_OBJECT
  public:
    explicit SettingsPage(App& app, QWidget* parent = nullptr);

    // Every option into its control and menu item. Also hooks up the option items of the
    // window's menus, which must exist by then.
    void NastroikiVElementy();

    std::string exePath;  // what the autostart entry starts; the running program by default

  signals:
    // What the page asks of the rest of the window. The window applies the language in force
    // to every control (PrimenitYazik with its LangTargets).
    void applyLanguage();
    void stilVspOkna(int skinIndex);  // the popup window's style and size
    void popupDisplayTime(int ms);
    void beforeSave();  // the window's own state into the options, before they are saved

  public slots:
    void Button_PrimNastrClick();
    void Button_langClick();
    void Button_SkinClick();
    void Button_InstrukcClick();

  private slots:
    void MenuItemClicked(bool checked);

  private:
    void ShowLanguageInForce();
    // The help page in the interface's language, else the Russian one, in the program folder or
    // beside the executable; where it should be when there is none.
    std::string HelpPage() const;
    void Build();
    void BuildLanguageRows(QVBoxLayout* page);
    void BuildOptionRows(QVBoxLayout* page);
    // The versions defaults of new tasks, on the row of the trash switch.
    void BuildVersionsDefaults(QHBoxLayout* row);
    // Opens the editor of the patterns every task leaves out; they are taken with the rest.
    void Button_GlobalExclusionsClick();
    void Connect();
    void ApplyLanguage();
    void OptionsToControls();
    void ControlsToOptions();
    void MirrorsFromOptions();
    void PopupTime();
    void SetMenuItems(const char* option, bool checked) const;
    QCheckBox* Check(const QString& name) const;

    App& app_;
    QComboBox* langBox_ = nullptr;
    QLineEdit* langEdit_ = nullptr;
    QPushButton* skinButton_ = nullptr;
    QSpinBox* popupTime_ = nullptr;
    QSpinBox* sizeLimit_ = nullptr;
    QRadioButton* mainThread_ = nullptr;
    QRadioButton* threads_ = nullptr;
    std::vector<std::string> globalPatterns_;  // as the editor left them, until applied
    QSpinBox* keepDays_ = nullptr;
    QSpinBox* capMb_ = nullptr;
};

}  // namespace zd
