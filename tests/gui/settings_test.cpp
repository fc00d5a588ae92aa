// The settings page: enabled states, options mirrored in menus, applying and saving, the
// autostart entry and the skins.
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "core/strtab.h"
#include "platform/autostart.h"
#include "platform/datafile_store.h"
#include "shell/skin_dialog.h"
#include "shell/skins.h"
#include "tests/gui/settings_fixture.h"

namespace zd {

namespace {

using test::SettingsWindow;

// A file that cannot be opened reads as an empty string, so a comparison with the expected text
// fails instead of stopping the program.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Looks for a check box first and falls back to a menu action, so one call serves "Check_", "PML_"
// and "PMT_" names. The name must belong to one of the two kinds in the window.
bool Checked(const SettingsWindow& w, const QString& name) {
    if (auto* box = w.Find<QCheckBox>(qPrintable(name))) return box->isChecked();
    return w.Find<QAction>(qPrintable(name))->isChecked();
}

double Lightness(const QColor& c) {
    return c.lightnessF();
}

}  // namespace

// Receives the file addresses the program asks the desktop to open.
class OpenedFiles : public QObject {
    Q_OBJECT
  public:
    // Keeps every address in order, so a test can also see that a page was opened exactly once.
    QList<QUrl> urls;
  public slots:
    // QDesktopServices calls this by its name, given as the string "open", so it has to remain an
    // invokable slot that takes a QUrl.
    void open(const QUrl& url) { urls << url; }
};

// Tests that need the page build their own SettingsWindow, so options and controls start afresh.
// The application's style and palette, the environment and the URL handlers belong to the process
// and carry over from one test to the next.
class SettingsTest : public QObject {
    Q_OBJECT
  private slots:
    // Each row names a check box and the controls that are usable only while it is checked. Qt
    // Test runs enabledStates() once per row.
    void enabledStates_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QStringList>("controls");
        QTest::newRow("start-up run")
            << "Check_ZapuskVseZadan"
            << QStringList{"Check_ZapuskSegodZadan", "Check_ZakrProgPoslSync"};
        QTest::newRow("warnings") << "Check_PokPreduprOkn"
                                  << QStringList{"Check_PreduprOknEdintich"};
        QTest::newRow("popups") << "Check_PokVspOkn"
                                << QStringList{"Check_VspOknEdintich", "Label_VremPokVspOkn",
                                               "Spin_VremPokVspOkn"};
        QTest::newRow("size limit")
            << "Check_NoCopyZamen" << QStringList{"Spin_NoCopyZamenI", "Label_NoCopyZamenMb"};
        QTest::newRow("random order")
            << "Check_CopyRandonFiles" << QStringList{"Check_CopyRandonFilesPap"};
    }
    void enabledStates() {
        QFETCH(QString, box);
        QFETCH(QStringList, controls);
        SettingsWindow w;
        auto* check = w.Find<QCheckBox>(qPrintable(box));
        // The last false matters: it shows that the controls are disabled again after having been
        // enabled, and not merely disabled at the start.
        for (const bool on : {false, true, false}) {
            check->setChecked(on);
            for (const QString& c : controls)
                QCOMPARE(w.Find(qPrintable(c))->isEnabled(), on);
        }
    }

    void menuItemsMirrorTheOption_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("clicked");
        // Three options in two menus give six rows, so each item is clicked once as the source of
        // the change while its counterpart is only watched.
        for (const char* option : {"NeUdal", "CopyOnlyFiles", "CopyRandonFiles"}) {
            for (const char* menu : {"PML_", "PMT_"}) {
                const QString item = menu + QString(option);
                QTest::newRow(qPrintable(item)) << QString(option) << item;
            }
        }
    }
    void menuItemsMirrorTheOption() {
        QFETCH(QString, name);
        QFETCH(QString, clicked);
        SettingsWindow w;
        // Brings the controls in line with the options first. The clicks below toggle, so their
        // result depends on the state they start from.
        w.page->NastroikiVElementy();
        // For "PML_NeUdal" this is "PMT_NeUdal", and the reverse: the same option in the other
        // menu.
        const QString other = (clicked.startsWith("PML_") ? "PMT_" : "PML_") + name;
        // Returns a reference into the live options, so each call reads the value as it is after
        // the latest click.
        const auto option = [&]() -> bool& {
            if (name == "NeUdal") return w.app.opt.NeUdal;
            if (name == "CopyOnlyFiles") return w.app.opt.CopyOnlyFiles;
            return w.app.opt.CopyRandonFiles;
        };
        for (const bool on : {true, false}) {
            // Cleared in each pass, so the check below proves that this very click marked the data
            // as changed.
            w.app.run.DannyeIzmeneny = false;
            // trigger() toggles a checkable item, so from an option that is off the first pass
            // switches it on and the second switches it off.
            w.Find<QAction>(qPrintable(clicked))->trigger();
            QCOMPARE(option(), on);
            QCOMPARE(Checked(w, clicked), on);
            QCOMPARE(Checked(w, other), on);
            QCOMPARE(Checked(w, "Check_" + name), on);
            QVERIFY(w.app.run.DannyeIzmeneny);
            // Random order also governs a dependent check box, which has to follow when the change
            // comes from a menu and not from the page.
            if (name == "CopyRandonFiles")
                QCOMPARE(w.Find("Check_CopyRandonFilesPap")->isEnabled(), on);
        }
    }

    // Two check boxes change their option at once, without marking the data changed; the
    // others wait for the apply button.
    void checkBoxesThatActAtOnce_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("atOnce");
        QTest::newRow("NeUdal") << "NeUdal" << true;
        QTest::newRow("CopyRandonFiles") << "CopyRandonFiles" << true;
        QTest::newRow("CopyOnlyFiles") << "CopyOnlyFiles" << false;
    }
    void checkBoxesThatActAtOnce() {
        QFETCH(QString, name);
        QFETCH(bool, atOnce);
        SettingsWindow w;
        w.page->NastroikiVElementy();
        // click() acts like the user and emits clicked(), which setChecked() does not. The box
        // itself is now checked in every row; what differs is whether the option follows.
        w.Find<QCheckBox>(qPrintable("Check_" + name))->click();
        const Options& o = w.app.opt;
        const bool option = name == "NeUdal"            ? o.NeUdal
                            : name == "CopyRandonFiles" ? o.CopyRandonFiles
                                                        : o.CopyOnlyFiles;
        // The options start off, so atOnce is also the expected value: true where the click
        // reached the option, false where it waits.
        QCOMPARE(option, atOnce);
        // The menus show the option and not the check box. For CopyOnlyFiles the box is checked by
        // now, while both menu items must still be unchecked.
        QCOMPARE(Checked(w, "PMT_" + name), atOnce);
        QCOMPARE(Checked(w, "PML_" + name), atOnce);
        QVERIFY(!w.app.run.DannyeIzmeneny);
    }

    void optionsIntoControls() {
        SettingsWindow w;
        Options& o = w.app.opt;
        o.LangIndex = 2;
        o.LangFile = "x.lng";
        o.IspZvuk = false;
        o.ZapuskVseZadan = true;
        o.PokVspOkn = false;
        o.VremPokVspOkn = 7;
        o.OsnPotok = false;
        o.PokCopySkrytiPap = true;
        o.NeUdal = true;
        o.NoCopyZamenI = 2048;
        w.page->NastroikiVElementy();
        QCOMPARE(w.Find<QComboBox>("OfficeComboBox_lang")->currentData().toInt(), 2);
        QCOMPARE(w.Find<QLineEdit>("Edit_lang")->text(), QStringLiteral("x.lng"));
        QVERIFY(!Checked(w, "Check_IspZvuk"));
        // Loading has to refresh the dependent controls as well: ZapuskVseZadan is on and enables
        // its box, PokVspOkn is off and disables the spin box.
        QVERIFY(w.Find("Check_ZapuskSegodZadan")->isEnabled());
        QVERIFY(!w.Find("Spin_VremPokVspOkn")->isEnabled());
        // A disabled spin box still receives its value, so the 7 is there when popups are switched
        // on again.
        QCOMPARE(w.Find<QSpinBox>("Spin_VremPokVspOkn")->value(), 7);
        QCOMPARE(w.Find<QSpinBox>("Spin_NoCopyZamenI")->value(), 2048);
        // OsnPotok set to false selects the second radio button of the pair.
        QVERIFY(w.Find<QRadioButton>("Radio_VibPotokCopyAllFile2")->isChecked());
        QVERIFY(Checked(w, "PMT_PokCopySkrytiPap"));
        QVERIFY(Checked(w, "PMT_NeUdal") && Checked(w, "PML_NeUdal"));
        QVERIFY(!Checked(w, "PMT_CopyOnlyFiles"));
        // The option is in seconds and the signal in milliseconds: 7 becomes 7000. The fixture
        // starts displayMs at -1, so this also shows that loading emits the signal.
        QCOMPARE(w.displayMs, 7000);
    }

    void applyTakesOptionsAndSaves() {
        SettingsWindow w;
        // Set directly in the options, not through a control. Applying must pass the number on in
        // stilVspOkna, which the fixture stores in popupStyle.
        w.app.opt.SkinIndex = 46;
        w.page->NastroikiVElementy();
        // Set by hand so that the check for false further down proves that applying cleared it.
        w.app.run.DannyeIzmeneny = true;
        w.Find<QCheckBox>("Check_CopyOnlyFiles")->setChecked(true);
        w.Find<QCheckBox>("Check_UdalvKorzin")->setChecked(true);
        w.Find<QCheckBox>("Check_IspZvuk")->setChecked(false);
        w.Find<QSpinBox>("Spin_VremPokVspOkn")->setValue(12);
        w.Find<QSpinBox>("Spin_NoCopyZamenI")->setValue(5);
        w.Find<QRadioButton>("Radio_VibPotokCopyAllFile2")->setChecked(true);
        // The one step that moves the values of the controls into the options. The checks that
        // follow all depend on it.
        w.Find<QPushButton>("Button_PrimNastr")->click();

        const Options& o = w.app.opt;
        QVERIFY(o.CopyOnlyFiles && o.UdalvKorzin && !o.IspZvuk && !o.OsnPotok);
        QCOMPARE(o.VremPokVspOkn, 12);
        QCOMPARE(o.NoCopyZamenI, 5);
        QVERIFY(Checked(w, "PMT_CopyOnlyFiles") && Checked(w, "PML_CopyOnlyFiles"));
        QCOMPARE(w.popupStyle, 46);
        QCOMPARE(w.displayMs, 12000);
        QVERIFY(!w.app.run.DannyeIzmeneny);
        // Saving without trouble shows no message to the user.
        QVERIFY(w.bridge.TakeBoxes().empty());

        // A second App with the same program folder loads what was written. Comparing all options
        // at once shows that they reached the disk and survive being read back, not only that they
        // changed in memory.
        test::FakeBridge bridge;
        App saved(bridge, w.clock, w.fs);
        saved.ProgDir = w.app.ProgDir;
        ZagruzitDannye(saved);
        QVERIFY(saved.opt == w.app.opt);
    }

    void applyChangesTheLanguage() {
        SettingsWindow w;
        w.page->NastroikiVElementy();
        w.Find<QComboBox>("OfficeComboBox_lang")->setCurrentIndex(1);
        w.Find<QPushButton>("Button_PrimNastr")->click();
        QCOMPARE(w.app.opt.LangIndex, std::uint8_t{1});
        // The button's caption has to come from row 21 of the built-in table for language 1, so
        // the new language reached the controls and not just the option.
        QCOMPARE(w.Text("Button_Skin"), QString::fromStdString(BuiltinTable(1)[21]));
        // The credit line is no control in the window. It arrives through the callback in targets,
        // so this covers that path as well.
        QVERIFY(w.credit.startsWith("Праграма"));
    }

    void autostartEntryFollowsTheOption() {
        SettingsWindow w;
        w.page->NastroikiVElementy();
        // The fixture points XDG_CONFIG_HOME at "config" in the temporary program folder, which
        // keeps the real autostart folder of the user out of the test. Nothing here creates that
        // folder, so the page has to.
        const std::string entry = w.progDir / "config/autostart/Zelvo Dumaris.desktop";
        auto* box = w.Find<QCheckBox>("Check_AutoZagr");
        auto* apply = w.Find<QPushButton>("Button_PrimNastr");
        box->setChecked(true);
        // Checking the box alone is not relied on: the entry is written, and below removed, by the
        // apply button.
        apply->click();
        QCOMPARE(QString::fromStdString(ReadAll(entry)),
                 QString::fromStdString(AutostartEntry(w.page->exePath, w.app.ProgDir)));
        box->setChecked(false);
        apply->click();
        QVERIFY(!std::filesystem::exists(entry));
    }

    // The expected text passes through two layers: quoting for the Exec key, then the escapes that
    // desktop files use in all string values. The second layer doubles the backslashes that the
    // first one adds.
    void execArgument_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/zd/Zelvodumaris"
                               << "\"/opt/zd/Zelvodumaris\"";
        QTest::newRow("blank") << "/opt/Zelvo Dumaris/z"
                               << "\"/opt/Zelvo Dumaris/z\"";
        // Quoting turns the quote into a backslash and a quote, and the string layer doubles that
        // backslash. The file holds two backslashes before the quote; the literal here is longer
        // only because C++ escapes it again.
        QTest::newRow("quote") << "/a\"b"
                               << "\"/a\\\\\"b\"";
        QTest::newRow("dollar and backtick") << "/$x`y"
                                             << "\"/\\\\$x\\\\`y\"";
        // One backslash becomes two by quoting and four by the string layer.
        QTest::newRow("backslash") << "/a\\b"
                                   << "\"/a\\\\\\\\b\"";
        // A single percent sign starts a field code in Exec, so a literal one is written twice. No
        // backslash is involved.
        QTest::newRow("percent") << "/100%/z"
                                 << "\"/100%%/z\"";
        // The line break becomes a backslash and the letter n. It comes from the string layer
        // alone, so its backslash is not doubled. A raw break would end the key's line.
        QTest::newRow("line break") << "/a\nb"
                                    << "\"/a\\nb\"";
    }
    void execArgument() {
        QFETCH(QString, path);
        QFETCH(QString, exec);
        QCOMPARE(QString::fromStdString(DesktopExecArg(path.toStdString())), exec);
    }

    void autostartEntryValidates() {
        const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
        // The validator is an outside tool, so its absence skips the test and does not fail it.
        if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed");
        test::TempDir dir;
        const std::string file = dir / "Zelvo Dumaris.desktop";
        // One path with blanks, a quote, a dollar sign, a backtick, a backslash and a percent sign
        // tries the escapes together. The stream is a temporary and closes at the end of the
        // statement, so the file is complete before the validator reads it.
        std::ofstream(file) << AutostartEntry("/opt/My \"$Zelvo`\\ 100%/Zelvodumaris", "/opt/x y");
        QProcess p;
        p.start(validator, {QString::fromStdString(file)});
        QVERIFY(p.waitForFinished());
        // Both outputs are joined because a warning counts as well: the exit code must be 0 and
        // nothing may be printed. The text then serves as the failure message.
        const QByteArray out = p.readAllStandardOutput() + p.readAllStandardError();
        QVERIFY2(p.exitCode() == 0 && out.trimmed().isEmpty(), out.constData());
    }

    void skinTable() {
        QCOMPARE(SkinName(0), QStringLiteral("Air Remix"));
        QCOMPARE(SkinName(35), QStringLiteral("Metal Dark"));
        QCOMPARE(SkinName(42), QStringLiteral("Office 2007 Dark"));
        QCOMPARE(SkinName(77), QStringLiteral("Windows 7 Pink"));
        QCOMPARE(SkinName(kDefaultSkin), QStringLiteral("Windows 10 Modern"));
        QCOMPARE(SkinName(85), QStringLiteral("XSystem"));
        // Numbers just outside the table, 86 above and -1 below, give an empty name.
        QVERIFY(SkinName(86).isEmpty() && SkinName(-1).isEmpty());
        QSet<QString> names;
        for (int i = 0; i < kSkinCount; ++i) {
            const QString name = SkinName(i);
            names.insert(name);
            const QPalette p = SkinPalette(i);
            const bool darkName = name.contains("Dark") || name.contains("Black");
            // This holds in one direction only: a name with "Dark" or "Black" needs a dark skin,
            // but a skin may be dark without saying so in its name.
            if (darkName) QVERIFY2(SkinIsDark(i), qPrintable(name));
            // SkinIsDark has to agree with the palette itself: true exactly when the window
            // colour's lightness, on a scale from 0 to 1, is below 0.5.
            QCOMPARE(Lightness(p.color(QPalette::Window)) < 0.5, SkinIsDark(i));
            // Text stays readable on every skin.
            QVERIFY2(qAbs(Lightness(p.color(QPalette::WindowText)) -
                          Lightness(p.color(QPalette::Window))) > 0.5,
                     qPrintable(name));
            QVERIFY2(
                qAbs(Lightness(p.color(QPalette::Text)) - Lightness(p.color(QPalette::Base))) > 0.5,
                qPrintable(name));
        }
        // A set drops duplicates, so its size equals the count only if each skin has a name of its
        // own.
        QCOMPARE(names.size(), kSkinCount);
    }

    void applySkin() {
        QVERIFY(ApplySkin(*qApp, 35));
        auto* style = qobject_cast<QProxyStyle*>(qApp->style());
        // The installed style is a proxy around Fusion, so the base style is asked for its name.
        QVERIFY(style && style->baseStyle()->name() == QStringLiteral("fusion"));
        QCOMPARE(qApp->palette().color(QPalette::Window), SkinPalette(35).color(QPalette::Window));
        // kSkinCount is the first number past the end. It has to be refused, and the palette of
        // skin 35 must stay in place.
        QVERIFY(!ApplySkin(*qApp, kSkinCount));
        QCOMPARE(qApp->palette().color(QPalette::Window), SkinPalette(35).color(QPalette::Window));
    }

    void skinDialogPreviewsWithoutApplying() {
        // Sets a known skin first, since the palette belongs to the application and an earlier
        // test may have left another one.
        QVERIFY(ApplySkin(*qApp, kDefaultSkin));
        SkinDialog dialog(nullptr, "title", 60);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("title"));
        auto* list = dialog.findChild<QListWidget*>("SkinList");
        auto* preview = dialog.findChild<QWidget*>("SkinPreview");
        QCOMPARE(list->count(), kSkinCount);
        QCOMPARE(dialog.Selected(), 60);
        // Moving the selection is enough to recolour the preview widget, without accepting the
        // dialog. The application's palette is compared afterwards to show that it stayed as it
        // was.
        list->setCurrentRow(82);
        QCOMPARE(preview->palette().color(QPalette::Window),
                 SkinPalette(82).color(QPalette::Window));
        QCOMPARE(qApp->palette().color(QPalette::Window),
                 SkinPalette(kDefaultSkin).color(QPalette::Window));
    }

    void skinButtonAppliesTheChoice() {
        SettingsWindow w;
        w.page->NastroikiVElementy();
        // Both passes use the same window. The first accepts skin 44; the second picks skin 3 and
        // cancels, so 44 must still be in force in the option and in the palette.
        for (const bool accept : {true, false}) {
            // Queued before the click, because the click blocks in the dialog's event loop until
            // the dialog is closed.
            test::OnNextDialog<SkinDialog>([accept](SkinDialog* d) {
                d->findChild<QListWidget*>("SkinList")->setCurrentRow(accept ? 44 : 3);
                accept ? d->accept() : d->reject();
            });
            w.Find<QPushButton>("Button_Skin")->click();
            QCOMPARE(int(w.app.opt.SkinIndex), 44);
            QCOMPARE(qApp->palette().color(QPalette::Window),
                     SkinPalette(44).color(QPalette::Window));
        }
        // Choosing a skin takes effect without marking the data as changed.
        QVERIFY(!w.app.run.DannyeIzmeneny);
    }

    // "Инструкция" opens the help page from the program folder, whatever the current folder.
    void helpOpensFromTheProgramFolder() {
        SettingsWindow w;
        const std::string page = w.progDir / "ZelvoDumaris_help.html";
        std::ofstream(page) << "<html></html>";
        OpenedFiles opened;
        // Sends every "file" address opened through QDesktopServices to the receiver, so no real
        // browser starts.
        QDesktopServices::setUrlHandler("file", &opened, "open");
        w.Find<QPushButton>("Button_Instrukc")->click();
        // Removed before the comparison, because a failing QCOMPARE leaves the function at once
        // and the handler would stay set for later tests.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(page))});
    }

    // The page follows the interface language; with nothing to open it, the user is told.
    void helpFollowsTheLanguageAndSaysWhenNothingOpensIt() {
        SettingsWindow w;
        // Both pages exist, so the Ukrainian one is opened by choice and not because the other is
        // missing.
        std::ofstream(w.progDir / "ZelvoDumaris_help.html") << "<html></html>";
        const std::string ukrainian = w.progDir / "ZelvoDumaris_help_uk.html";
        std::ofstream(ukrainian) << "<html></html>";
        w.app.opt.LangIndex = 2;
        // LangIndex was set directly, so the language is applied by hand here; no button of the
        // page is involved.
        w.Apply();
        OpenedFiles opened;
        QDesktopServices::setUrlHandler("file", &opened, "open");
        w.Find<QPushButton>("Button_Instrukc")->click();
        // The second click below needs this: with the handler still set, the address would be
        // received and no message would appear.
        QDesktopServices::unsetUrlHandler("file");
        QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(ukrainian))});
        QVERIFY(w.bridge.TakeBoxes().empty());
        // No handler at all: no program on the search path opens anything.
        const QByteArray path = qgetenv("PATH");
        // Points to a folder that was never created, so no opener can be found through PATH. The
        // old value is put back right after the click, ahead of the checks, because a failed check
        // returns early and would leave the process without its PATH.
        qputenv("PATH", QByteArray::fromStdString(w.progDir / "empty"));
        w.Find<QPushButton>("Button_Instrukc")->click();
        qputenv("PATH", path);
        const auto boxes = w.bridge.TakeBoxes();
        QCOMPARE(boxes.size(), size_t{1});
        // The message has to be in the interface language, here table 2, and has to name the page
        // so that the user can open it by hand.
        QVERIFY(boxes.front().text.find(BuiltinTable(2).at(std::size_t{kMsgNoHelpProgram})) !=
                std::string::npos);
        QVERIFY(boxes.front().text.find(ukrainian) != std::string::npos);
    }

    void languageBox() {
        SettingsWindow w;
        auto* box = w.Find<QComboBox>("OfficeComboBox_lang");
        QCOMPARE(box->count(), 3);
        const QStringList names{"  Русский", "  Беларускi", "  Український"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(box->itemText(i), names[i]);
            // The item data is the language number itself. It equals the row here, but
            // optionsIntoControls() reads it through currentData(), so both have to stay in step.
            QCOMPARE(box->itemData(i).toInt(), i);
            QVERIFY(!box->itemIcon(i).isNull());
        }
    }
};

}  // namespace zd

// Supplies main() with the application object the widgets need. The .moc include below it covers
// both Q_OBJECT classes defined in this .cpp file.
QTEST_MAIN(zd::SettingsTest)
#include "settings_test.moc"
