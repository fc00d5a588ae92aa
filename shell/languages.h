// Applying a language: the string table is filled from a built-in table or a language file,
// then its texts go into every control that shows one, each checked against its length limit.
#pragma once

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "core/app.h"
#include "tasks/popup_window.h"

class QComboBox;
class QObject;
class QWidget;

namespace zd {

// The maker's web address shown in the credit line.
inline constexpr const char* kMakerSite = "zorvek.example";

// Where the texts go that a search by objectName under the main window cannot reach. Unset
// hooks are skipped.
struct LangTargets {
    // Other trees searched by objectName after the window itself: the tray menu, for one.
    std::vector<QObject*> others;
    // The popup window (a window of its own): its button hints, already padded, and its
    // counter format ("%d of %d").
    std::function<void(PopupButton, const QString&)> popupHint;
    std::function<void(const QString&)> popupCounter;
    // Title of the folder selection dialogs.
    std::function<void(const QString&)> folderDialogTitle;
    // The credit line of the status bar (StatusPanel2).
    std::function<void(const QString&)> credit;
};

// PrimenitYazik: applies app.opt.LangIndex and app.opt.LangFile to the string table and to the
// controls under root (found by objectName) and in targets.
void PrimenitYazik(App& app, QWidget* root, LangTargets& targets);

// The path of the language file named by langFile: a bare name lives in the program folder.
std::string LangFilePath(const std::string& langFile, const std::string& progDir);

// A page tab caption: n + 1 blanks on each side, n = (25 - length) / 2, none when n < 0.
QString CentredTab(const QString& text);

// The credit line in the language in force: the built-in tables hold the Russian, Belarusian
// and Ukrainian texts, a language file its own.
QString CreditLine(const App& app);
// The language label: the text followed by " / Language", unless the text says that already.
QString LangLabelText(const QString& text);

// Fills the language selector: three items with flags; each item's data is its language index.
void FillLanguageBox(QComboBox* box);

// Button_langClick: lets the user pick a language file, starting from editText (the text of
// Edit_lang). Gives the text Edit_lang takes, or a null string when it keeps its own.
QString VybratFailYazika(App& app, QWidget* parent, const QString& editText);

}  // namespace zd
