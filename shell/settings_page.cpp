/*
 * Builds the settings controls, fills them from the shared options and writes them back when the
 * apply button is clicked. Small tables tie controls to options by object name, so building,
 * loading, storing and enabling all depend on the same names. Some options also appear as menu
 * items elsewhere in the window, and a change on either side is copied to the other.
 * NastroikiVElementy brings the page and those menu items in line with the options and can be
 * called repeatedly. Most edits stay in the controls until Button_PrimNastrClick stores and saves
 * them.
 */
#include "shell/settings_page.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>

#include "core/app_state.h"
#include "core/formatting.h"
#include "core/notifications.h"
#include "platform/autostart.h"
#include "platform/datafile_store.h"
#include "platform/progdir.h"
#include "shell/languages.h"
#include "shell/service_switch.h"
#include "shell/skin_dialog.h"
#include "shell/skins.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// The check boxes and their options, in the order the apply button takes them.
struct Bound {
    const char* box;
    bool Options::*option;
};
// Each name must be that of a box made in BuildOptionRows, because the loops that load and store
// the options use the found box without a null test. A new box left out of this table would be
// shown, but its option would be neither loaded nor stored.
constexpr Bound kChecks[] = {
    {"Check_IspZvuk", &Options::IspZvuk},
    {"Check_AutoZagr", &Options::AutoZagr},
    {"Check_VTray", &Options::VTray},
    {"Check_ZapuskVseZadan", &Options::ZapuskVseZadan},
    {"Check_ZapuskSegodZadan", &Options::ZapuskSegodZadan},
    {"Check_ZakrProgPoslSync", &Options::ZakrProgPoslSync},
    {"Check_PokPreduprOkn", &Options::PokPreduprOkn},
    {"Check_PreduprOknEdintich", &Options::PreduprOknEdintich},
    {"Check_PokVspOkn", &Options::PokVspOkn},
    {"Check_VspOknEdintich", &Options::VspOknEdintich},
    {"Check_UdalProshZadan", &Options::UdalProshZadan},
    {"Check_NeUdal", &Options::NeUdal},
    {"Check_UdalvKorzin", &Options::UdalvKorzin},
    {"Check_PokCopySkrytiPap", &Options::PokCopySkrytiPap},
    {"Check_CopyRandonFiles", &Options::CopyRandonFiles},
    {"Check_CopyRandonFilesPap", &Options::CopyRandonFilesPap},
    {"Check_CopyOnlyFiles", &Options::CopyOnlyFiles},
    {"Check_NoCopyZamen", &Options::NoCopyZamen},
};

// A check box and the controls it enables.
struct Enables {
    const char* box;
    // Unused places are null and are skipped in Connect: Check_NoCopyZamen names two controls, so
    // its third place is null.
    const char* controls[3];
};
constexpr Enables kEnables[] = {
    {"Check_ZapuskVseZadan", {"Check_ZapuskSegodZadan", "Check_ZakrProgPoslSync"}},
    {"Check_PokPreduprOkn", {"Check_PreduprOknEdintich"}},
    {"Check_PokVspOkn", {"Check_VspOknEdintich", "Label_VremPokVspOkn", "Spin_VremPokVspOkn"}},
    {"Check_NoCopyZamen", {"Spin_NoCopyZamenI", "Label_NoCopyZamenMb"}},
    {"Check_CopyRandonFiles", {"Check_CopyRandonFilesPap"}},
};

// Options that menus show too: check box "Check_" + name, items "PMT_" + name and "PML_" + name.
struct Mirror {
    const char* name;
    bool Options::*option;
    bool menuHere;  // this page handles clicks on the menu items
    bool atOnce;    // a click on the check box changes the option at once
};
// A menu click changes any of these options at once. A click on the check box does so only where
// atOnce is set; the other two wait for the apply button.
constexpr Mirror kMirrors[] = {
    {"PokCopySkrytiPap", &Options::PokCopySkrytiPap, true, false},
    {"CopyOnlyFiles", &Options::CopyOnlyFiles, true, false},
    {"CopyRandonFiles", &Options::CopyRandonFiles, true, true},
    {"NeUdal", &Options::NeUdal, true, true},
};
// MenuItemClicked cuts off four characters, so a new prefix must have that length too.
constexpr const char* kMenuPrefixes[] = {"PMT_", "PML_"};

// The help page in Russian, and beside it in the other languages of the interface; a language
// file is taken to be English.
constexpr int kBuiltinLanguages = 3;  // the language box's own items

constexpr const char* kHelpFile = "ZelvoDumaris_help.html";
// LangFile is tested first, because LangIndex keeps its built-in value while a language file is in
// force.
std::string HelpFile(const Options& opt) {
    if (!opt.LangFile.empty()) return "ZelvoDumaris_help_en.html";
    return opt.LangIndex == 1   ? "ZelvoDumaris_help_be.html"
           : opt.LangIndex == 2 ? "ZelvoDumaris_help_uk.html"
                                : kHelpFile;
}

// Multiplies in 64 bits, then limits the result to what an int holds: 5 gives 5000, a negative
// number gives 0, and 2147484 would pass INT_MAX and is cut to it.
int Milliseconds(std::int32_t seconds) {
    return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{seconds} * 1000, 0, INT_MAX));
}

// A row of controls, moved right when indented.
QHBoxLayout* Row(QVBoxLayout* page, bool indented = false) {
    auto* row = new QHBoxLayout;
    if (indented) row->addSpacing(24);
    page->addLayout(row);
    return row;
}

QString Join(const char* prefix, const char* name) {
    return QLatin1String(prefix) + QLatin1String(name);
}

// Hands the widget back with its own type, so that it can be named inside the expression that
// creates it. The name is what findChild looks for later.
template <typename W>
W* Named(W* w, const char* name) {
    w->setObjectName(name);
    return w;
}

}  // namespace

// Build has to come before Connect, which finds the controls by name. If the link cannot be read,
// the error code keeps the call from throwing and exePath stays empty.
SettingsPage::SettingsPage(App& app, QWidget* parent) : QWidget(parent), app_(app) {
    std::error_code ec;
    exePath = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    Build();
    Connect();
}

void SettingsPage::BuildLanguageRows(QVBoxLayout* page) {
    const auto t = [this](int n) { return Q(app_.strtab(n)); };
    QHBoxLayout* row = Row(page);
    row->addWidget(Named(new QLabel(LangLabelText(t(kStrLanguage)), this), "Label_lang"));
    langBox_ = Named(new QComboBox(this), "OfficeComboBox_lang");
    FillLanguageBox(langBox_);
    row->addWidget(langBox_);
    row->addStretch(1);
    skinButton_ = Named(new QPushButton(t(kStrChooseSkin), this), "Button_Skin");
    row->addWidget(skinButton_);
    row->addWidget(Named(new QPushButton(t(kStrHelp), this), "Button_Instrukc"));

    row = Row(page);
    row->addWidget(Named(new QLabel(t(kStrLanguageFromFile), this), "LabelS_lang"));
    langEdit_ = Named(new QLineEdit(this), "Edit_lang");
    row->addWidget(langEdit_, 1);
    row->addWidget(Named(new QPushButton(t(kStrFile), this), "Button_lang"));
}

void SettingsPage::BuildOptionRows(QVBoxLayout* page) {
    const auto t = [this](int n) { return Q(app_.strtab(n)); };
    const auto check = [&](QHBoxLayout* row, const char* name, int entry) {
        row->addWidget(Named(new QCheckBox(t(entry), this), name));
    };
    const auto line = [&](const char* name, int entry, bool indented = false) {
        check(Row(page, indented), name, entry);
    };
    line("Check_IspZvuk", 99);
    line("Check_AutoZagr", 19);
    // Has no entry in kChecks: it acts on its own click, and the apply button neither reads nor
    // sets it.
    Row(page)->addWidget(new ServiceSwitch(app_, this));
    line("Check_VTray", 20);
    line("Check_ZapuskVseZadan", 100);
    line("Check_ZapuskSegodZadan", 101, true);
    line("Check_ZakrProgPoslSync", 141, true);
    line("Check_PokPreduprOkn", 102);
    line("Check_PreduprOknEdintich", 103, true);
    line("Check_PokVspOkn", 104);
    // Shares text 103 with Check_PreduprOknEdintich, so a change to that string shows in both
    // places.
    line("Check_VspOknEdintich", 103, true);
    QHBoxLayout* row = Row(page, true);
    row->addWidget(Named(new QLabel(t(kStrPopupTime), this), "Label_VremPokVspOkn"));
    popupTime_ = Named(new QSpinBox(this), "Spin_VremPokVspOkn");
    // The spin box limits what it is given: an option of 0 is shown as 1, and the next apply
    // stores that 1.
    popupTime_->setRange(1, 86400);
    row->addWidget(popupTime_);
    row->addStretch(1);
    line("Check_UdalProshZadan", 43);
    row = Row(page);
    check(row, "Check_CopyRandonFiles", 145);
    check(row, "Check_CopyRandonFilesPap", 147);
    row->addStretch(1);
    line("Check_CopyOnlyFiles", 146);
    line("Check_NeUdal", 106);
    line("Check_UdalvKorzin", 107);
    row = Row(page);
    row->addWidget(Named(new QLabel(t(kStrCopyWith), this), "Label_VibPotokCopyAllFile"));
    mainThread_ = Named(new QRadioButton(t(kStrMainThread), this), "Radio_VibPotokCopyAllFile1");
    threads_ = Named(new QRadioButton(t(kStrManyThreads), this), "Radio_VibPotokCopyAllFile2");
    row->addWidget(mainThread_);
    row->addWidget(threads_);
    row->addStretch(1);
    line("Check_PokCopySkrytiPap", 111);
    row = Row(page);
    check(row, "Check_NoCopyZamen", 112);
    sizeLimit_ = Named(new QSpinBox(this), "Spin_NoCopyZamenI");
    sizeLimit_->setRange(1, 1048576);
    row->addWidget(sizeLimit_);
    row->addWidget(Named(new QLabel(t(kStrMb), this), "Label_NoCopyZamenMb"));
    row->addStretch(1);
}

void SettingsPage::Build() {
    auto* page = new QVBoxLayout(this);
    BuildLanguageRows(page);
    BuildOptionRows(page);
    page->addStretch(1);
    auto* apply = new QPushButton("  " + Q(app_.strtab(kStrApplySave)), this);
    Row(page)->addWidget(Named(apply, "Button_PrimNastr"), 0, Qt::AlignLeft);
    // Comes last, since it sets the check boxes, spin boxes and radio buttons created above.
    OptionsToControls();
}

void SettingsPage::Connect() {
    for (const Enables& e : kEnables) {
        QCheckBox* box = Check(e.box);
        // The table entry is captured by value and the controls are looked up at each toggle. It
        // listens to toggled, not clicked, so that states set by code, as in OptionsToControls,
        // also reach the dependent controls.
        const auto follow = [this, e](bool on) {
            for (const char* name : e.controls) {
                if (auto* w = name ? findChild<QWidget*>(name) : nullptr) w->setEnabled(on);
            }
        };
        connect(box, &QCheckBox::toggled, this, follow);
        // Build set the boxes before these connections existed, so the first state is passed on by
        // hand.
        follow(box->isChecked());
    }
    for (const Mirror& m : kMirrors) {
        if (!m.atOnce) continue;
        // Uses clicked, which setChecked does not emit: loading the options or copying a menu
        // click into the box does not come back here.
        connect(Check(Join("Check_", m.name)), &QCheckBox::clicked, this, [this, m](bool on) {
            app_.opt.*m.option = on;
            SetMenuItems(m.name, on);
        });
    }
    const auto button = [this](const char* name) { return findChild<QPushButton*>(name); };
    connect(button("Button_PrimNastr"), &QPushButton::clicked, this,
            &SettingsPage::Button_PrimNastrClick);
    connect(button("Button_lang"), &QPushButton::clicked, this, &SettingsPage::Button_langClick);
    connect(skinButton_, &QPushButton::clicked, this, &SettingsPage::Button_SkinClick);
    connect(button("Button_Instrukc"), &QPushButton::clicked, this,
            &SettingsPage::Button_InstrukcClick);
}

// Gives null for an unknown name, and the callers in this class do not test for it.
QCheckBox* SettingsPage::Check(const QString& name) const {
    return findChild<QCheckBox*>(name);
}

void SettingsPage::OptionsToControls() {
    for (const Bound& b : kChecks)
        Check(b.box)->setChecked(app_.opt.*b.option);
    popupTime_->setValue(app_.opt.VremPokVspOkn);
    sizeLimit_->setValue(app_.opt.NoCopyZamenI);
    // Both calls are needed. The buttons share a parent and so exclude each other, and Qt does not
    // let the checked one of such a pair be simply unchecked: with OsnPotok false, it is checking
    // threads_ that clears mainThread_.
    mainThread_->setChecked(app_.opt.OsnPotok);
    threads_->setChecked(!app_.opt.OsnPotok);
}

// The counterpart of OptionsToControls, to be kept in step with it. The language is not taken
// here, because Button_PrimNastrClick must first compare it with the old one.
void SettingsPage::ControlsToOptions() {
    for (const Bound& b : kChecks)
        app_.opt.*b.option = Check(b.box)->isChecked();
    app_.opt.VremPokVspOkn = popupTime_->value();
    app_.opt.OsnPotok = mainThread_->isChecked();
    app_.opt.NoCopyZamenI = sizeLimit_->value();
}

// Searches the whole window, since the menu items are not children of this page. An option may
// have several items or none under each prefix. setChecked does not emit triggered, so
// MenuItemClicked is not called again.
void SettingsPage::SetMenuItems(const char* option, bool checked) const {
    for (const char* prefix : kMenuPrefixes) {
        for (QAction* a : window()->findChildren<QAction*>(Join(prefix, option)))
            a->setChecked(checked);
    }
}

void SettingsPage::MirrorsFromOptions() {
    for (const Mirror& m : kMirrors)
        SetMenuItems(m.name, app_.opt.*m.option);
}

void SettingsPage::PopupTime() {
    emit popupDisplayTime(Milliseconds(app_.opt.VremPokVspOkn));
}

// While a language file is in force the box shows a fourth item, the file's language (its first
// line), standing for the built-in index kept beside it; otherwise that index.
void SettingsPage::ShowLanguageInForce() {
    // The built-in items have indexes 0 to 2, so index 3 can only be the item of a language file.
    // It is removed first, or a second file would add a fifth item.
    if (langBox_->count() > kBuiltinLanguages) langBox_->removeItem(kBuiltinLanguages);
    if (!app_.opt.LangFile.empty()) {
        // The item carries LangIndex as its data. With LangIndex 2 and a file in force,
        // currentData still gives 2, so an apply with nothing changed does not look like a change
        // of language.
        langBox_->addItem(QStringLiteral("  ") + Q(app_.strtab(kStrLanguageName)),
                          int{app_.opt.LangIndex});
        langBox_->setCurrentIndex(kBuiltinLanguages);
    } else if (const int item = langBox_->findData(int{app_.opt.LangIndex}); item >= 0) {
        langBox_->setCurrentIndex(item);
    }
}

// The menu items must exist by the time of this call; one added later is not connected until the
// next call.
void SettingsPage::NastroikiVElementy() {
    ShowLanguageInForce();
    langEdit_->setText(Q(app_.opt.LangFile));
    OptionsToControls();
    for (const Mirror& m : kMirrors) {
        if (!m.menuHere) continue;
        for (const char* prefix : kMenuPrefixes) {
            for (QAction* a : window()->findChildren<QAction*>(Join(prefix, m.name))) {
                // A click toggles only a checkable item, and MenuItemClicked needs the new state.
                a->setCheckable(true);
                // UniqueConnection keeps repeated calls from connecting an item twice. It works
                // for member functions but not for lambdas, so the slot has to find out its option
                // from sender().
                connect(a, &QAction::triggered, this, &SettingsPage::MenuItemClicked,
                        Qt::UniqueConnection);
            }
        }
    }
    MirrorsFromOptions();
    PopupTime();
}

void SettingsPage::MenuItemClicked(bool checked) {
    // "PMT_NeUdal" becomes "NeUdal", the name in kMirrors. This works only when called through a
    // signal, as sender() is null otherwise.
    const QString name = sender()->objectName().mid(4);  // without "PMT_" or "PML_"
    for (const Mirror& m : kMirrors) {
        if (name != QLatin1String(m.name)) continue;
        app_.opt.*m.option = checked;
        // Brings the items under both prefixes into line, including the one not clicked.
        SetMenuItems(m.name, checked);
        Check(Join("Check_", m.name))->setChecked(checked);
        OtmetitIzmen(app_);
    }
}

void SettingsPage::Button_PrimNastrClick() {
    // Read from the item's data rather than its position, which for a language file would be 3.
    const int lang = langBox_->currentData().toInt();
    const std::string file = S(langEdit_->text());
    if (file != app_.opt.LangFile || lang != app_.opt.LangIndex) {
        // Both fields are set before ApplyLanguage, because ShowLanguageInForce reads them to
        // choose the item.
        app_.opt.LangIndex = static_cast<std::uint8_t>(lang);
        app_.opt.LangFile = file;
        ApplyLanguage();
    }
    // The options must be complete before the menu items, autostart and the saved data are brought
    // up to date from them.
    ControlsToOptions();
    MirrorsFromOptions();
    emit stilVspOkna(app_.opt.SkinIndex);
    ObnovitAvtozagruzku(app_, exePath);
    // Sent ahead of the save, so that directly connected listeners can still put their values into
    // what is written.
    emit beforeSave();
    SohranitDannye(app_);
    PopupTime();
    ZvukSignal(app_);
}

void SettingsPage::ApplyLanguage() {
    emit applyLanguage();
    // Follows the signal, because the item's text comes from the string table, which the listener
    // is expected to have reloaded by then.
    ShowLanguageInForce();
    if (auto* sync = window()->findChild<QWidget*>("TabSheet_Sync")) sync->update();
}

void SettingsPage::Button_langClick() {
    const QString chosen = VybratFailYazika(app_, this, langEdit_->text());
    // A null string leaves the field as it was, while an empty one would clear it. The chosen file
    // comes into force only with the apply button.
    if (!chosen.isNull()) langEdit_->setText(chosen);
}

void SettingsPage::Button_SkinClick() {
    ZvukSignal(app_);
    SkinDialog dialog(this, skinButton_->text(), app_.opt.SkinIndex);
    // The option changes only if the dialog was accepted and the skin could be applied; otherwise
    // the former index stays.
    if (dialog.exec() == QDialog::Accepted && ApplySkin(*qApp, dialog.Selected()))
        app_.opt.SkinIndex = static_cast<std::uint8_t>(dialog.Selected());
    ZvukSignal(app_);
}

// Tries the page of the current language in both folders before the Russian one. With LangIndex 2
// the Ukrainian page next to the executable therefore wins over a Russian page in ProgDir.
std::string SettingsPage::HelpPage() const {
    for (const std::string& name : {HelpFile(app_.opt), std::string(kHelpFile)}) {
        for (const std::string& dir : {app_.ProgDir, ExecutableDir()}) {
            const std::string path = DobavSlash(dir) + name;
            std::error_code ec;
            if (std::filesystem::is_regular_file(path, ec)) return path;
        }
    }
    // Nothing was found: the path of the preferred page is returned all the same, so that the
    // warning can name it.
    return DobavSlash(app_.ProgDir) + HelpFile(app_.opt);
}

// Opened by the desktop's handler for the page; the user hears when there is none (or no page).
void SettingsPage::Button_InstrukcClick() {
    const std::string page = HelpPage();
    std::error_code ec;
    // HelpPage may return a path that does not exist, so the file is tested before the desktop is
    // asked to open it.
    if (!std::filesystem::is_regular_file(page, ec) ||
        !QDesktopServices::openUrl(QUrl::fromLocalFile(Q(page)))) {
        OknoPredupr(app_, app_.strtab(kMsgNoHelpProgram) + ": " + "\n\n" + kPad15 + page, false, 0);
    }
    ZvukSignal(app_);
}

}  // namespace zd
