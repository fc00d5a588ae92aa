// A small window for the settings and language tests: a settings page on its tab, stand-ins
// for the controls of the other pages that the language touches, menus with the option items,
// and a tray menu outside the window. Its program folder and XDG config folder are temporary.
#pragma once

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/strtab.h"
#include "core/utf.h"
#include "shell/languages.h"
#include "shell/settings_page.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

namespace zd::test {

// Writes lines as a language file: UTF-16LE with the byte-order mark, CR LF after each line.
inline void WriteLangFile(const std::string& path, const std::vector<std::string>& lines) {
    std::u16string text = u"\xFEFF";
    for (const auto& line : lines)
        text += Utf8ToUtf16(line) + u"\r\n";
    std::string bytes;
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// The language file shipped with the program.
inline std::string ShippedEnglish() {
    return ZD_SOURCE_DIR "/lang/English.lng";
}

// Runs act on the modal dialog that the next call opens, once its event loop runs.
template <typename Dialog>
void OnNextDialog(std::function<void(Dialog*)> act) {
    QTimer::singleShot(0, qApp, [act] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget())) {
            act(d);
        } else if (QWidget* other = QApplication::activeModalWidget()) {
            other->close();  // not the one expected: never leave the test waiting
        }
    });
}

struct SettingsWindow {
    SettingsWindow() {
        app.ProgDir = progDir.path();
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(progDir / "config"));
        auto* tabs = Add(new QTabWidget(&root), "PageControl");
        tabs->addTab(Add(new QWidget, "TabSheet_Sync"), "sync");
        auto* tasks = Add(new QWidget, "TabSheet_Zadaniy");
        tabs->addTab(tasks, "tasks");
        page = Add(new SettingsPage(app), "TabSheet_Nastr");
        tabs->addTab(page, "settings");
        page->exePath = "/opt/Zelvo Dumaris/Zelvodumaris";
        QObject::connect(page, &SettingsPage::applyLanguage,
                         [this] { PrimenitYazik(app, &root, targets); });
        QObject::connect(page, &SettingsPage::stilVspOkna, [this](int skin) { popupStyle = skin; });
        QObject::connect(page, &SettingsPage::popupDisplayTime, [this](int ms) { displayMs = ms; });

        Add(new QTableView(tasks), "ListView_Zadan")->setModel(&taskColumns);
        Add(new QTableView(tasks), "ListView_Zadany")->setModel(&historyColumns);
        Add(new QPushButton(tasks), "Button_PrimZSyn");
        Add(new QPushButton(tasks), "Button_DobavZadan");
        Add(new QLabel(tasks), "Label_Otkuda");
        Add(new QGroupBox(tasks), "GroupBox_Zadany");
        auto* paneMenu = Add(new QMenu(&root), "PopupMenu_Copy");
        for (const char* name : {"PMT_NeUdal", "PMT_CopyOnlyFiles", "PMT_CopyRandonFiles",
                                 "PMT_PokCopySkrytiPap", "PMT_SozdatPapka"})
            Action(paneMenu, name);
        auto* listMenu = Add(new QMenu(&root), "PopupMenu_LisZadan");
        for (const char* name :
             {"PML_NeUdal", "PML_CopyOnlyFiles", "PML_CopyRandonFiles", "PML_UdalZadan"})
            Action(listMenu, name);
        Action(&tray, "Tray_OtkrProg");
        Action(&tray, "Tray_Vihod");

        targets.others = {&tray};
        targets.popupHint = [this](PopupButton b, const QString& t) { hints[b] = t; };
        targets.popupCounter = [this](const QString& t) { counter = t; };
        targets.folderDialogTitle = [this](const QString& t) { folderTitle = t; };
        targets.credit = [this](const QString& t) { credit = t; };
    }

    template <typename W>
    static W* Add(W* w, const char* name) {
        w->setObjectName(name);
        return w;
    }
    static QAction* Action(QMenu* menu, const char* name) {
        QAction* a = menu->addAction(name);
        a->setObjectName(name);
        const QByteArray n(name);
        a->setCheckable(n.contains("NeUdal") || n.contains("Copy"));  // the option items
        return a;
    }

    template <typename T = QWidget>
    T* Find(const char* name) const {
        return root.findChild<T*>(name);
    }
    QString Text(const char* name) const {
        QObject* o = root.findChild<QObject*>(name);
        if (!o) o = tray.findChild<QObject*>(name);
        return o ? o->property(o->property("text").isValid() ? "text" : "title").toString()
                 : QString();
    }
    QString TabText(const char* sheet) const {
        auto* tabs = Find<QTabWidget>("PageControl");
        return tabs->tabText(tabs->indexOf(Find(sheet)));
    }
    void Apply() { PrimenitYazik(app, &root, targets); }

    FakeBridge bridge;
    FakeClock clock;
    LinuxFileSystem fs;
    App app{bridge, clock, fs};
    TempDir progDir;
    QStandardItemModel taskColumns{0, 6};
    QStandardItemModel historyColumns{0, 4};
    QMenu tray;
    LangTargets targets;
    std::map<PopupButton, QString> hints;
    QString counter, folderTitle, credit;
    int popupStyle = -1, displayMs = -1;
    QWidget root;
    SettingsPage* page = nullptr;
};

}  // namespace zd::test
