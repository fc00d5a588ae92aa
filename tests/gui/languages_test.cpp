// Applying languages: built-in tables, language files and their failures, the file chooser.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/datafile_store.h"
#include "tests/gui/settings_fixture.h"
#include "tests/support/tempdir.h"

namespace zd {

namespace {

using test::SettingsWindow;
using test::WriteLangFile;

QString Q8(const std::string& s) {
    return QString::fromStdString(s);
}

// The built-in table of a language with some entries replaced.
std::vector<std::string> Table(int lang, std::map<int, std::string> changes = {}) {
    // This is a local copy, so replacing entries leaves the built-in table alone. Keys in changes
    // must lie inside the table, since the indexing below is unchecked.
    std::vector<std::string> lines = BuiltinTable(lang);
    for (const auto& [n, text] : changes)
        lines[static_cast<std::size_t>(n)] = text;
    return lines;
}

// The only warning shown since the last call: its text.
QString OnlyBox(test::FakeBridge& bridge) {
    const auto boxes = bridge.TakeBoxes();
    // Any other number of boxes comes back as text such as "2 boxes", so the caller's comparison
    // fails with the count visible and front() is not called on an empty list.
    if (boxes.size() != 1) return QStringLiteral("%1 boxes").arg(boxes.size());
    return Q8(boxes.front().text).trimmed();
}

// Takes the line number counted from 1. The 15 blanks before the English half sit inside the
// message, where the trimming in OnlyBox does not reach, so they must match exactly.
QString LineError(int line) {
    return QStringLiteral(
               "Ошибка доступа к файлу. Строка %1\n%2The error of the access to file. Line %1")
        .arg(line)
        .arg(QString(15, ' '));
}

}  // namespace

// Each test builds its own SettingsWindow, so options, files and boxes are not shared. LangIndex 0
// is Russian, 1 Belarusian and 2 Ukrainian.
class LanguagesTest : public QObject {
    Q_OBJECT
  private slots:
    void builtinBelarusian() {
        SettingsWindow w;
        w.app.opt.LangIndex = 1;
        w.Apply();
        QCOMPARE(w.Text("Label_lang"), QStringLiteral("Мова / Language"));
        QCOMPARE(w.TabText("TabSheet_Nastr"), QString(10, ' ') + "Налады" + QString(10, ' '));
        QVERIFY(w.credit.startsWith("Праграма распрацавана і створана ZORVEK ( "));
        QVERIFY(w.credit.contains(kMakerSite));
        QCOMPARE(Q8(w.app.MsgCaption), QStringLiteral("Увага"));
        // Day names start with Monday and month names with January, so index 11 is December.
        QCOMPARE(Q8(w.app.DayNames[0]), QStringLiteral("панядзелак"));
        QCOMPARE(Q8(w.app.MonthNames[11]), QStringLiteral("снежня"));
        QCOMPARE(w.Text("Button_PrimZSyn"), QStringLiteral("  Прыняць / Захаваць"));
        QCOMPARE(w.Text("Button_PrimNastr"), QStringLiteral("  Прыняць / Захаваць"));
        QCOMPARE(w.Find("Button_DobavZadan")->toolTip(), QStringLiteral(" Дадаць "));
        QCOMPARE(w.Text("Tray_Vihod"), QStringLiteral("Вынахад"));
        QCOMPARE(w.Text("GroupBox_Zadany"), QStringLiteral("Сінхранізацыі"));
        // Hints carry one blank on each side that is not part of the table entry;
        // lengthFailureStopsHalfWay builds the same padding from entry 93.
        QCOMPARE(w.hints[PopupButton::Close], QStringLiteral(" Закрыць "));
        QCOMPARE(w.hints[PopupButton::Delete], QStringLiteral(" Выдаліць "));
        QCOMPARE(w.counter, QStringLiteral("%d з %d"));
        QCOMPARE(w.folderTitle, QStringLiteral("Выбар тэчкі"));
        QCOMPARE(w.taskColumns.headerData(0, Qt::Horizontal).toString(),
                 QStringLiteral("Дата, Час"));
        QCOMPARE(w.taskColumns.headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Памер (Мб)"));
        QCOMPARE(w.taskColumns.headerData(5, Qt::Horizontal).toString(), QStringLiteral("Заўвага"));
        QCOMPARE(w.historyColumns.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Час"));
        QCOMPARE(w.historyColumns.headerData(3, Qt::Horizontal).toString(),
                 QStringLiteral("Шляхі"));
        QCOMPARE(w.bridge.TakeBoxes().size(), 0u);
    }

    void centredTabs_data() {
        // Qt Test pairs this function with centredTabs by its _data suffix and runs the test once
        // per row.
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("blanks");
        // Lengths 9 and 21 get half of 26 minus the length, rounded up: 8.5 becomes 9 and 2.5
        // becomes 3. Length 26 still gets one blank per side, and 27 gets none.
        QTest::newRow("9") << 9 << 9;
        QTest::newRow("21") << 21 << 3;
        QTest::newRow("26") << 26 << 1;
        QTest::newRow("27") << 27 << 0;
    }
    void centredTabs() {
        QFETCH(int, length);
        QFETCH(int, blanks);
        SettingsWindow w;
        const std::string caption(static_cast<std::size_t>(length), 'n');
        // Entry 30 is the settings tab's caption. Filling it with an ASCII letter keeps its length
        // in bytes equal to its length in characters.
        WriteLangFile(w.progDir / "tabs.lng", Table(0, {{30, caption}}));
        w.app.opt.LangFile = "tabs.lng";
        w.Apply();
        const QString pad(blanks, ' ');
        QCOMPARE(w.TabText("TabSheet_Nastr"), pad + Q8(caption) + pad);
    }

    // Applied with the apply button: the error, then the built-in table of LangIndex.
    void overlongLineFallsBackToBuiltin() {
        SettingsWindow w;
        const std::string file = w.progDir / "sub/long.lng";
        std::filesystem::create_directories(w.progDir / "sub");
        WriteLangFile(file, Table(0, {{39, std::string(181, 'x')}}));
        // The box picks the fallback language and the edit names the faulty file; one click
        // applies both.
        w.Find<QComboBox>("OfficeComboBox_lang")->setCurrentIndex(2);
        w.Find<QLineEdit>("Edit_lang")->setText(Q8(file));
        w.Find<QPushButton>("Button_PrimNastr")->click();

        QCOMPARE(OnlyBox(w.bridge), LineError(40));
        QCOMPARE(w.app.opt.LangIndex, 2);
        // The rejected file is dropped from the options, while the edit field still shows the path
        // that was typed.
        QCOMPARE(w.app.opt.LangFile, std::string());
        QCOMPARE(w.Text("Button_Skin"), Q8(BuiltinTable(2)[21]));
        QCOMPARE(w.app.strtab.Count(), std::size_t{kStrTabSize});
        QCOMPARE(w.Find<QLineEdit>("Edit_lang")->text(), Q8(file));
        // A second App on the same program folder reads the data file back, proving that the click
        // stored the fallback and not the rejected file name. It has its own bridge, so its boxes
        // do not mix with the window's.
        test::FakeBridge bridge;
        App saved(bridge, w.clock, w.fs);
        saved.ProgDir = w.app.ProgDir;
        ZagruzitDannye(saved);
        QCOMPARE(saved.opt.LangIndex, 2);
        QCOMPARE(saved.opt.LangFile, std::string());
    }

    void lengthFailureStopsHalfWay() {
        SettingsWindow w;
        w.Apply();  // Russian first
        // The file is Belarusian over a window already in Russian, so each text below shows
        // whether its step ran before or after the failure at entry 92.
        WriteLangFile(w.progDir / "half.lng", Table(1, {{92, std::string(31, 'x')}}));
        w.app.opt.LangFile = "half.lng";
        w.Apply();
        QCOMPARE(OnlyBox(w.bridge), LineError(93));
        QCOMPARE(w.Text("Button_Skin"), Q8(BuiltinTable(1)[21]));
        QCOMPARE(Q8(w.app.MsgCaption), Q8(BuiltinTable(1)[1]));
        QCOMPARE(Q8(w.app.MonthNames[0]), Q8(BuiltinTable(1)[64]));
        // From here on the expected texts are Russian: these steps come after the failure and
        // leave the controls as they were.
        QCOMPARE(w.hints[PopupButton::Close], " " + Q8(BuiltinTable(0)[93]) + " ");
        QCOMPARE(w.counter, "%d " + Q8(BuiltinTable(0)[96]) + " %d");
        // Entry 50 lies before entry 92 in the table yet keeps its old text, because the steps do
        // not follow table order.
        QCOMPARE(w.Text("Tray_OtkrProg"), Q8(BuiltinTable(0)[50]));
        QCOMPARE(w.Text("Label_NoCopyZamenMb"), Q8(BuiltinTable(0)[115]));
        // Unlike the overlong line in the previous test, this failure keeps the file name and does
        // not fall back to a built-in table.
        QCOMPARE(w.app.opt.LangFile, std::string("half.lng"));
        QCOMPARE(w.app.strtab.Count(), std::size_t{kStrTabSize});
    }

    void shortFileStopsAtFirstMissingEntry_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("errorLine");
        QTest::addColumn<int>("daysFromFile");
        QTest::newRow("empty") << 0 << 57 << 0;
        QTest::newRow("60 lines") << 60 << 61 << 4;
        // All seven days are there. The next missing entry to be hit is 160, not 100, so the
        // reported line is 161.
        QTest::newRow("100 lines") << 100 << 161 << 7;
    }
    void shortFileStopsAtFirstMissingEntry() {
        QFETCH(int, lines);
        QFETCH(int, errorLine);
        QFETCH(int, daysFromFile);
        SettingsWindow w;
        auto table = Table(0);
        // The prefix tells a text taken from the file from the same Russian text in the built-in
        // table.
        for (auto& s : table)
            s = "E" + s;
        table.resize(static_cast<std::size_t>(lines));
        WriteLangFile(w.progDir / "short.lng", table);
        w.app.opt.LangFile = "short.lng";
        w.Apply();
        QCOMPARE(OnlyBox(w.bridge), LineError(errorLine));
        for (std::size_t d = 0; d < 7; ++d) {
            const bool fromFile = static_cast<int>(d) < daysFromFile;
            QCOMPARE(w.app.DayNames[d], (fromFile ? "E" : "") + BuiltinTable(0)[56 + d]);
        }
    }

    // A file made before the later messages existed (the first table, or part of the later
    // lines) gets the missing ones in the built-in language rather than as empty texts; one
    // with lines past the table still loads.
    void olderOrNewerFilesLoad() {
        for (const int lines : {kFirstTableSize, kStrErrorCount, kStrTabSize + 2}) {
            SettingsWindow w;
            // The file's texts are Russian and LangIndex is Belarusian, so an entry filled in from
            // the built-in table can be told from one read from the file.
            w.app.opt.LangIndex = 1;
            auto table = Table(0);
            // Shortens the table for the smaller sizes; only the largest size gains lines, filled
            // with "E".
            table.resize(static_cast<std::size_t>(lines), "E");
            WriteLangFile(w.progDir / "other.lng", table);
            w.app.opt.LangFile = "other.lng";
            w.Apply();
            QCOMPARE(w.bridge.TakeBoxes().size(), 0u);
            // A short file is topped up to kStrTabSize entries, while lines beyond the table are
            // kept and counted.
            QCOMPARE(w.app.strtab.Count(), static_cast<std::size_t>(std::max(lines, kStrTabSize)));
            for (const int n : {kMsgCopiesNest, kStrErrorCount, kMsgNoSuchTask}) {
                const auto i = static_cast<std::size_t>(n);
                const std::string expected = n < lines ? table[i] : BuiltinTable(1)[i];
                QCOMPARE(Q8(w.app.strtab(n)), Q8(expected));
            }
        }
    }

    void missingFileIsForgotten() {
        SettingsWindow w;
        w.app.opt.LangIndex = 2;
        w.app.opt.LangFile = "gone.lng";
        w.Apply();
        // A missing file is not treated like a faulty one: its name is cleared and LangIndex takes
        // over without a warning.
        QCOMPARE(w.app.opt.LangFile, std::string());
        QCOMPARE(w.Text("Button_Skin"), Q8(BuiltinTable(2)[21]));
        QCOMPARE(w.bridge.TakeBoxes().size(), 0u);
    }

    // A file chosen in the program folder is kept as its bare name and found there again,
    // wherever that folder has moved.
    void fileInProgramFolderKeepsItsBareName() {
        SettingsWindow w;
        const std::string inProg = w.progDir / "Mine.lng";
        std::filesystem::copy_file(test::ShippedEnglish(), inProg);
        test::TempDir elsewhere;
        const std::string outside = elsewhere / "Other.lng";
        std::filesystem::copy_file(test::ShippedEnglish(), outside);

        auto* edit = w.Find<QLineEdit>("Edit_lang");
        auto* button = w.Find<QPushButton>("Button_lang");
        for (const auto& [chosen, shown] :
             {std::pair{inProg, QStringLiteral("Mine.lng")}, std::pair{outside, Q8(outside)}}) {
            // The handler has to be set up before the click, because the chooser opens and closes
            // inside it. The path is copied into the lambda, which therefore does not depend on
            // the loop variables.
            test::OnNextDialog<QFileDialog>([path = Q8(chosen)](QFileDialog* d) {
                d->selectFile(path);
                // QFileDialog declares accept() protected, so the call goes through QDialog, where
                // it is public; being virtual, it still runs the file dialog's version.
                static_cast<QDialog*>(d)->accept();  // checks the choice as a click on Open
            });
            button->click();
            QCOMPARE(edit->text(), shown);
        }
        // Cancelling the chooser must leave the previous choice in the edit field.
        test::OnNextDialog<QFileDialog>([](QFileDialog* d) { d->reject(); });
        button->click();
        QCOMPARE(edit->text(), Q8(outside));

        test::TempDir moved;
        std::filesystem::copy_file(inProg, moved / "Mine.lng");
        // Only the program folder changes and the option holds just the bare name, so the English
        // text below can come only from the copy in the new folder.
        w.app.ProgDir = moved.path();
        w.app.opt.LangFile = "Mine.lng";
        w.Apply();
        QCOMPARE(w.Text("Button_Skin"), QStringLiteral("Choose a skin"));
    }

    // Under a language file the credit line is the file's; a file made for the first table
    // has no such line, and LangIndex picks it.
    void creditFollowsTheFileOrLangIndex() {
        SettingsWindow w;
        std::filesystem::copy_file(test::ShippedEnglish(), w.progDir / "English.lng");
        w.app.opt.LangFile = "English.lng";
        // Belarusian is set beside an English file so that the credit line's language reveals
        // which of the two supplied it.
        w.app.opt.LangIndex = 1;
        w.Apply();
        QVERIFY(w.credit.startsWith("Program designed and made by ZORVEK"));
        std::ifstream in(test::ShippedEnglish(), std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::size_t end = 0;
        // The file is UTF-16 little-endian, where a line ends in the four bytes 0D 00 0A 00; the
        // explicit length 4 keeps the zero bytes in the search string. Each round moves end just
        // past one line ending, so the prefix written below holds exactly kFirstTableSize lines.
        // The shipped file must have at least that many, as a failed find would wrap end round to
        // 3.
        for (int line = 0; line < kFirstTableSize; ++line)
            end = bytes.find(std::string("\r\0\n\0", 4), end) + 4;
        std::ofstream(w.progDir / "Old.lng", std::ios::binary) << bytes.substr(0, end);
        w.app.opt.LangFile = "Old.lng";
        w.Apply();
        // The controls still follow the old file; only the credit line it lacks comes from
        // LangIndex.
        QCOMPARE(w.Text("Button_Skin"), QStringLiteral("Choose a skin"));
        QVERIFY(w.credit.startsWith("Праграма распрацавана і створана"));
    }

    void unknownLangIndexChangesNothing() {
        SettingsWindow w;
        w.Apply();
        const QString skin = w.Text("Button_Skin");
        // Emptied first, so that any credit text written by the second Apply would show up.
        w.credit.clear();
        w.app.opt.LangIndex = 5;
        w.Apply();
        // An index with no built-in table leaves strtab empty, and a lookup in it gives an empty
        // string. The controls keep the texts of the earlier Apply.
        QCOMPARE(w.app.strtab.Count(), 0u);
        QCOMPARE(w.app.strtab(kMsgSaveBeforeClosing), std::string());
        QVERIFY(w.credit.isEmpty());
        QCOMPARE(w.Text("Button_Skin"), skin);
        QCOMPARE(w.bridge.TakeBoxes().size(), 0u);
    }

    // Every entry of the shipped translation fits the control it goes to.
    void shippedEnglishAppliesFully() {
        SettingsWindow w;
        std::filesystem::copy_file(test::ShippedEnglish(), w.progDir / "English.lng");
        w.app.opt.LangFile = "English.lng";
        w.Apply();
        QCOMPARE(w.bridge.TakeBoxes().size(), 0u);
        QCOMPARE(w.app.strtab.Count(), std::size_t{kStrTabSize});
        QCOMPARE(w.app.opt.LangFile, std::string("English.lng"));
        QCOMPARE(Q8(w.app.MsgCaption), QStringLiteral("Attention"));
        QCOMPARE(Q8(w.app.DayNames[6]), QStringLiteral("Sunday"));
        QCOMPARE(w.TabText("TabSheet_Nastr").trimmed(), QStringLiteral("Settings"));
        QCOMPARE(w.Text("Label_NoCopyZamenMb"), QStringLiteral("MB"));
        QCOMPARE(w.taskColumns.headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("Size (MB)"));
        // Every visible text follows the file: the label says "Language" once, the credit line,
        // the help button (the last step) and the language box name the file's language.
        QCOMPARE(w.Text("Label_lang"), QStringLiteral("Language"));
        QCOMPARE(w.credit, QStringLiteral("Program designed and made by ZORVEK ( ") + kMakerSite +
                               QStringLiteral(" )"));
        QCOMPARE(w.Text("Button_Instrukc"), QStringLiteral("Help"));
        // The language box is checked only after this call, which brings it in line with the
        // options. With a file in use it has a fourth item for the file's language.
        w.page->NastroikiVElementy();
        auto* box = w.Find<QComboBox>("OfficeComboBox_lang");
        QCOMPARE(box->currentText(), QStringLiteral("  English"));
        QCOMPARE(box->count(), 4);
        // Back to a built-in language: the box has its three items again.
        w.app.opt.LangFile.clear();
        w.app.opt.LangIndex = 1;
        w.Apply();
        w.page->NastroikiVElementy();
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY(w.credit.startsWith(QStringLiteral("Праграма распрацавана і створана")));
    }

    void helpers() {
        QCOMPARE(LangFilePath("x.lng", "/prog"), std::string("/prog/x.lng"));
        QCOMPARE(LangFilePath("/a/x.lng", "/prog"), std::string("/a/x.lng"));
        // A name made only of blanks is returned as it is, like the empty one, and is not joined
        // to the program folder.
        QCOMPARE(LangFilePath(" \t", "/prog"), std::string(" \t"));
        QCOMPARE(LangFilePath("", "/prog"), std::string());
        // An empty caption gets 13 blanks on each side, 26 in all.
        QCOMPARE(CentredTab(QString()), QString(13, ' ') + QString(13, ' '));
        QCOMPARE(LangLabelText("Мова"), QStringLiteral("Мова / Language"));
        // The English word is appended only when the label does not already consist of it, which
        // avoids "Language / Language".
        QCOMPARE(LangLabelText("Language"), QStringLiteral("Language"));
    }
};

}  // namespace zd

// QTEST_MAIN supplies a main() that creates the application object before any test builds its
// widgets.
QTEST_MAIN(zd::LanguagesTest)
#include "languages_test.moc"
