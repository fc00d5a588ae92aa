/*
 * Puts a language in force and helps the user choose one. PrimenitYazik empties the string table,
 * has LoadFileTable try the language file and otherwise loads a built-in table, then sends the
 * credit line to its hook and lets Applier walk LangSteps. Applier finds controls by objectName
 * under the window and in the extra trees, and reaches the rest through the hooks of LangTargets
 * or fields of App. LoadFileTable may clear opt.LangFile, so callers read that option after
 * applying, not before. The remaining functions format captions, draw the selector's flags and
 * turn a picked file into the text to store.
 */
#include "shell/languages.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QPainter>
#include <QTabWidget>
#include <filesystem>
#include <string>
#include <system_error>

#include "core/formatting.h"
#include "core/langfile.h"
#include "core/notifications.h"
#include "shell/lang_steps.h"
#include "ui/qstr.h"

namespace zd {

namespace {

// The line number counts from 1. The message is written out in two languages instead of coming
// from the string table, whose texts may be the very thing that failed.
void OshibkaYazika(App& app, std::size_t line) {
    const std::string n = std::to_string(line);
    OknoPredupr(app,
                "Ошибка доступа к файлу. Строка " + n + "\n" + kPad15 +
                    "The error of the access to file. Line " + n,
                true, 1);
}

// None sends PrimenitYazik on to a built-in table, InForce skips that step, and Unreadable ends
// the apply with the controls as they were.
enum class FileTable { None, InForce, Unreadable };

// A file made for the first table lacks the messages added since: those come from the
// built-in language, rather than showing as empty texts.
void WithNewerEntries(std::vector<std::string>& lines, int langIndex) {
    constexpr auto kFirstTable = static_cast<std::size_t>(kFirstTableSize);
    const std::vector<std::string>& builtin = BuiltinTable(langIndex);
    // Line i of a file is entry i of the table, so filling from lines.size() on keeps the
    // numbering; a file shorter than the first table is left as it is.
    if (lines.size() < kFirstTable) return;
    for (std::size_t i = lines.size(); i < builtin.size(); ++i)
        lines.push_back(builtin[i]);
}

// Finds, reads and checks the language file that LangFile names. A file that fails its line
// check is forgotten.
FileTable LoadFileTable(App& app) {
    const std::string path = LangFilePath(app.opt.LangFile, app.ProgDir);
    if (path.empty()) return FileTable::None;
    std::error_code ec;
    // The error_code overload reports a missing file as false instead of throwing. Clearing the
    // name tells later readers of LangFile that no language file is in force.
    if (!std::filesystem::is_regular_file(path, ec)) {
        app.opt.LangFile.clear();
        return FileTable::None;
    }
    auto lines = LoadLangFile(path);
    if (!lines) return FileTable::Unreadable;
    if (const std::size_t bad = FirstBadLangLine(*lines)) {
        OshibkaYazika(app, bad);
        app.opt.LangFile.clear();
        return FileTable::None;
    }
    WithNewerEntries(*lines, app.opt.LangIndex);
    app.strtab.LoadLines(std::move(*lines));
    return FileTable::InForce;
}

QString Padded(const QString& text) {
    return ' ' + text + ' ';
}

// Calls a hook that may be unset.
template <typename F, typename... A>
void Call(const F& hook, const A&... args) {
    if (hook) hook(args...);
}

// Puts the texts of the steps into the controls.
class Applier {
  public:
    Applier(App& app, QWidget* root, LangTargets& targets)
        : app_(app), root_(root), targets_(targets) {}

    // Runs every step; stops at the first entry that fails its check.
    void Run() {
        for (const LangStep& step : LangSteps()) {
            const auto text = app_.strtab.Fetch(step.entry, static_cast<std::size_t>(step.limit));
            if (!text) {
                OshibkaYazika(app_, static_cast<std::size_t>(step.entry) + 1);
                return;
            }
            for (const LangTarget& target : step.targets)
                Put(target, *text);
        }
    }

  private:
    template <typename T>
    QList<T*> Find(const char* name) const {
        QList<T*> found;
        if (root_) found = root_->findChildren<T*>(name);
        for (QObject* other : targets_.others) {
            if (!other) continue;
            // findChildren leaves out the object it starts from, so each extra root is tested by
            // itself first.
            if (auto* self = qobject_cast<T*>(other); self && other->objectName() == name)
                found.append(self);
            found.append(other->findChildren<T*>(name));
        }
        return found;
    }

    void SetCaption(const char* name, const QString& text) const {
        for (QObject* o : Find<QObject>(name)) {
            // Group boxes and menus carry title instead of text. setProperty on an undeclared name
            // would merely add a dynamic property and show nothing, so the choice is made from the
            // meta-object.
            const bool hasText = o->metaObject()->indexOfProperty("text") >= 0;
            o->setProperty(hasText ? "text" : "title", text);
        }
    }

    void SetHint(const char* name, const QString& text) const {
        for (QObject* o : Find<QObject>(name))
            o->setProperty("toolTip", Padded(text));
    }

    void SetTab(const char* page, const QString& text) const {
        for (QTabWidget* tabs : Find<QTabWidget>("PageControl")) {
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->widget(i)->objectName() == page) tabs->setTabText(i, CentredTab(text));
            }
        }
    }

    void SetColumn(const char* view, int column, const QString& text) const {
        for (QAbstractItemView* v : Find<QAbstractItemView>(view)) {
            if (v->model()) v->model()->setHeaderData(column, Qt::Horizontal, text);
        }
    }

    // Shares its name with the enum; in Put::Text the name before :: is looked up among types and
    // namespaces, so the enum is found.
    void Put(const LangTarget& t, const std::string& s) {
        const QString q = Q(s);
        const auto index = static_cast<std::size_t>(t.arg);
        switch (t.put) {
            case Put::None:
                return;
            case Put::Text:
                return SetCaption(t.name, q);
            case Put::Hint:
                return SetHint(t.name, q);
            case Put::Tab:
                return SetTab(t.name, q);
            case Put::ApplyButton:
                return SetCaption(t.name, "  " + q);
            case Put::LangLabel:
                return SetCaption(t.name, LangLabelText(q));
            case Put::Column:
                return SetColumn(t.name, t.arg, q);
            case Put::SizeColumn:
                return SetColumn(t.name, t.arg, q + " (" + Q(app_.strtab(kStrMb)) + ")");
            case Put::PopupHint:
                return Call(targets_.popupHint, static_cast<PopupButton>(t.arg), Padded(q));
            case Put::PopupCounter:
                return Call(targets_.popupCounter, "%d " + q + " %d");
            case Put::FolderTitle:
                return Call(targets_.folderDialogTitle, q);
            case Put::MsgCaption:
                app_.MsgCaption = s;
                return;
            case Put::DayName:
                app_.DayNames.at(index) = s;
                return;
            case Put::MonthName:
                app_.MonthNames.at(index) = s;
                return;
        }
    }

    App& app_;
    QWidget* root_;
    LangTargets& targets_;
};

// A flag of horizontal stripes; Belarus adds its ornament at the hoist.
QIcon Flag(int lang) {
    struct Stripe {
        int parts;
        QColor colour;
    };
    static const std::vector<Stripe> kFlags[3] = {
        {{1, QColor(255, 255, 255)}, {1, QColor(0, 57, 166)}, {1, QColor(213, 43, 30)}},
        {{2, QColor(200, 49, 62)}, {1, QColor(74, 166, 87)}},
        {{1, QColor(0, 87, 183)}, {1, QColor(255, 215, 0)}},
    };
    constexpr int kW = 21, kH = 15;
    QPixmap pm(kW, kH);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const auto& stripes = kFlags[lang];
    int total = 0;
    for (const auto& s : stripes)
        total += s.parts;
    int y = 0, done = 0;
    for (const auto& s : stripes) {
        done += s.parts;
        // Taking each edge from the running total spreads the rounding and ends the last stripe at
        // 15: three equal stripes end at 5, 10 and 15, shares of 2 and 1 at 10 and 15, two halves
        // at 7 and 15.
        const int bottom = kH * done / total;
        p.fillRect(0, y, kW, bottom - y, s.colour);
        y = bottom;
    }
    if (lang == 1) {
        p.fillRect(0, 0, 4, kH, Qt::white);
        for (int yy = 1; yy < kH; yy += 3)
            p.fillRect(1, yy, 2, 2, stripes[0].colour);
    }
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, kW - 1, kH - 1);
    return QIcon(pm);
}

}  // namespace

std::string LangFilePath(const std::string& langFile, const std::string& progDir) {
    // An empty name counts as blank too. The cast matters where char is signed: the bytes of a
    // Cyrillic UTF-8 name would be negative there and compare below a blank.
    const bool blank = std::all_of(langFile.begin(), langFile.end(),
                                   [](char c) { return static_cast<unsigned char>(c) <= ' '; });
    if (blank || langFile.find('/') != std::string::npos) return langFile;
    return DobavSlash(progDir) + langFile;
}

QString CentredTab(const QString& text) {
    // A text of 13 gives n = 6 and 7 blanks on each side. The division drops the fraction, so 26
    // still gives 0 and one blank, while 27 gives -1 and no padding.
    const qsizetype n = (25 - text.size()) / 2;
    if (n < 0) return text;
    const QString blanks(n + 1, ' ');
    return blanks + text + blanks;
}

QString CreditLine(const App& app) {
    return Q(app.strtab(kStrCredit)) + " ZORVEK ( " + kMakerSite + " )";
}

QString LangLabelText(const QString& text) {
    return text == QLatin1String("Language") ? text : text + " / Language";
}

void PrimenitYazik(App& app, QWidget* root, LangTargets& targets) {
    app.strtab.LoadLines({});
    const FileTable file = LoadFileTable(app);
    if (file == FileTable::Unreadable) return;
    if (file == FileTable::None) {
        if (app.opt.LangIndex > 2) return;
        app.strtab.LoadBuiltin(app.opt.LangIndex);
    }
    // Sent before the steps run, so the credit line changes even if a text fails its check.
    Call(targets.credit, CreditLine(app));
    Applier(app, root, targets).Run();
}

void FillLanguageBox(QComboBox* box) {
    const char* names[3] = {"  Русский", "  Беларускi", "  Український"};
    for (int lang = 0; lang < 3; ++lang)
        box->addItem(Flag(lang), QString::fromUtf8(names[lang]), lang);
}

QString VybratFailYazika(App& app, QWidget* parent, const QString& editText) {
    const QFileInfo current(editText);
    const QString startDir = editText.contains('/') ? current.path() : Q(app.ProgDir);
    QFileDialog dialog(parent, Q(app.strtab(kStrOpenLanguageFile)), startDir,
                       QStringLiteral("Language (*.lng);;All files (*)"));
    dialog.setObjectName("OpenDialog_lang");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.selectFile(current.fileName());
    ZvukSignal(app);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    ZvukSignal(app);
    const QString path = chosen ? dialog.selectedFiles().value(0) : QString();
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile()) return {};
    // A file in the program folder is returned as its bare name, which LangFilePath joins to that
    // folder again; cleanPath evens out trailing slashes before the comparison.
    const bool inProgDir = QDir::cleanPath(file.path())
                               .compare(QDir::cleanPath(Q(app.ProgDir)), Qt::CaseInsensitive) == 0;
    return inProgDir ? file.fileName() : path;
}

}  // namespace zd
