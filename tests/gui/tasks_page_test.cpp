// The task page: the input check, adding, edit-as, sorting, reordering, deleting, running.
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <filesystem>

#include "core/datetime.h"
#include "platform/drive_memory.h"
#include "platform/linux_filesystem.h"
#include "sync/scheduler.h"
#include "tasks/task_editor.h"
#include "tests/gui/task_page_fixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/test_mounts.h"

namespace zd::test {

namespace {

// Object names of the weekday boxes from Monday on. The index is the same as in DnNedel and in the
// flag string given to Fill, so the order must not change.
constexpr std::array<const char*, 7> kDays = {"Check_Pn", "Check_Vt", "Check_Sr", "Check_Cht",
                                              "Check_Pt", "Check_Sb", "Check_Vs"};
constexpr double kHour = 1.0 / 24;

// Runs a callback the first time a folder is listed (a measurement processing messages).
class OnFirstListing : public LinuxFileSystem {
  public:
    // Lets a test change the task list in the middle of a measurement, at a moment that is the
    // same in every run.
    explicit OnFirstListing(std::function<void()> act) : act_(std::move(act)) {}
    DirListing ListFolder(const std::string& folder) override {
        // The callback is taken out of act_ before it runs, so a listing made inside it, or a
        // later one, finds act_ empty and goes straight to the real file system.
        if (act_) std::exchange(act_, nullptr)();
        return LinuxFileSystem::ListFolder(folder);
    }

  private:
    std::function<void()> act_;
};

}  // namespace

// Each case drives the page by calling its handlers or by sending events to its controls, then
// checks the application's lists, the change flag and the dialogs shown. Controls are looked up by
// object name, so renaming one in the page breaks the tests that use it.
class TasksPageTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PageFixture> f_;

    template <class W>
    W* Find(const char* name) const {
        // The type is part of the search, so a control of another class under this name counts as
        // missing too.
        W* w = f_->page.findChild<W*>(QString::fromLatin1(name));
        // Stops the whole program with the name in the message; a helper that returns a pointer
        // cannot use QVERIFY, and going on with null would crash without saying which control it
        // was.
        if (!w) qFatal("no control %s", name);
        return w;
    }
    QCheckBox* Day(int i) const { return Find<QCheckBox>(kDays[static_cast<std::size_t>(i)]); }

    // Fills the editor; days is a string of seven 0/1 flags, Monday first.
    void Fill(const QString& otkuda, const QString& kuda, const QString& time, const QString& days,
              const QString& date) {
        // The note and the pause box are not touched; a test that needs them sets them itself. The
        // string of days is read at indexes 0 to 6 and must be that long.
        Find<QLineEdit>("Edit_Otkuda")->setText(otkuda);
        Find<QLineEdit>("Edit_Kuda")->setText(kuda);
        Find<QLineEdit>("Time_Zadan")->setText(time);
        Find<QLineEdit>("Date_Zadan")->setText(date);
        for (int i = 0; i < 7; ++i)
            Day(i)->setChecked(days[i] == u'1');
    }
    // Source folders in list order, which shows both which tasks are left and how they are sorted.
    QStringList Paths() const {
        QStringList out;
        for (const auto& t : f_->app.LisZadan)
            out << QString::fromStdString(t->Otkuda);
        return out;
    }
    ListView* View() const { return f_->page.TaskView(); }
    // What the platform sends for a double-click: click, press, double-click, release.
    static void DoubleClick(QWidget* w) {
        QTest::mouseClick(w, Qt::LeftButton);
        QTest::mousePress(w, Qt::LeftButton);
        QTest::mouseDClick(w, Qt::LeftButton);
        QTest::mouseRelease(w, Qt::LeftButton);
    }

    // A one-off task an hour in the past: the next scheduler pass removes it from the list.
    AListZadan& AddPast(const std::string& otkuda) {
        // The reference is good only until the pass that removes the task, so callers use it for
        // set-up and not afterwards.
        AListZadan& t = f_->AddTask(otkuda, "/x");
        t.Date = 45000;  // the fixture's today
        t.Time = 11 * kHour;
        return t;
    }
    // The next wait for an answer runs a scheduler pass, as a real box would let the timer do.
    void SchedulerDuringQuestion() {
        // Call this before the action under test. The page has then already read the selection
        // when the list changes beneath the open question, which is the case these tests are
        // about.
        f_->dialogs.whileShown = [this] {
            f_->dialogs.whileShown = nullptr;
            TikStatus(f_->app);
        };
    }

  private slots:
    void init() {
        // QtTest calls init before every test function and every data row, so no list, selection
        // or scripted answer carries over from one to the next.
        f_ = std::make_unique<PageFixture>();
        // A fixed size gives the tests that work with positions, such as the drop and the scroll
        // bars, a known layout.
        f_->page.resize(900, 700);
        f_->page.show();
        // Rows and scroll bars have usable geometry only after the window is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&f_->page));
    }
    void cleanup() { f_.reset(); }

    // A pair with a weekly task on Monday and Wednesday at 07:00 and a dated one.
    void inputCheck_data() {
        QTest::addColumn<QString>("otkuda");
        QTest::addColumn<QString>("kuda");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("warning");
        const QString d = QStringLiteral("15.03.2024");
        // A refused add says what is missing.
        const auto said = [](int entry) {
            return QString::fromStdString(BuiltinTable(0).at(static_cast<std::size_t>(entry)));
        };
        // Two spaces count as an empty source, as the check looks at the trimmed text.
        QTest::newRow("no source") << "  "
                                   << "/b"
                                   << "08:00"
                                   << "0100000"
                                   << "" << false << said(118);
        QTest::newRow("no destination") << "/a"
                                        << ""
                                        << "08:00"
                                        << "0100000"
                                        << "" << false << said(119);
        QTest::newRow("no weekday, no date") << "/x"
                                             << "/y"
                                             << "08:00"
                                             << "0000000"
                                             << "" << false << said(kMsgNoDayOrDate);
        QTest::newRow("bad time") << "/x"
                                  << "/y"
                                  << "25:00"
                                  << "0100000"
                                  << "" << false << said(kMsgBadTime);
        // For weekly tasks one shared weekday is enough to refuse: the pair already runs on Monday
        // at 07:00, and asking for 20:00 does not help. The message names the day in conflict.
        QTest::newRow("shared weekday")
            << "/a"
            << "/b"
            << "20:00"
            << "1000000"
            << "" << false << "/a  ->  /b  -  Пн  -  уже существует в списке";
        // Paths are compared with their case, so /A and /B are another pair although Wednesday is
        // shared.
        QTest::newRow("other case, other folders") << "/A"
                                                   << "/B"
                                                   << "20:00"
                                                   << "0010000"
                                                   << "" << true << "";
        // Same pair and same time, but Tuesday is not among Monday and Wednesday, so nothing
        // collides.
        QTest::newRow("other weekday") << "/a"
                                       << "/b"
                                       << "07:00"
                                       << "0100000"
                                       << "" << true << "";
        // A dated task is compared with the pair's date, 15.03.2024, and not with its weekdays.
        QTest::newRow("a date for the pair") << "/a"
                                             << "/b"
                                             << "07:00"
                                             << "0000000"
                                             << "16.03.2024" << true << "";
        QTest::newRow("same date and time")
            << "/a"
            << "/b"
            << "12:00"
            << "0000000" << d << false << "/a  ->  /b уже существует в списке";
        // Dated tasks collide only when date and time both match: 12:30 passes where 12:00 was
        // refused.
        QTest::newRow("same date, other time") << "/a"
                                               << "/b"
                                               << "12:30"
                                               << "0000000" << d << true << "";
        // A copy lands in the destination under the source folder's name, so /a goes to /b/a. This
        // task would write to /b/a/x, inside that copy. It is added all the same, with a warning,
        // so accepted and a warning text go together here.
        QTest::newRow("copy inside the pair's copy")
            << "/x"
            << "/b/a"
            << "07:00"
            << "0100000"
            << "" << true
            << "/a  ->  /b  -  " + QString::fromStdString(BuiltinTable(0).at(kMsgCopiesNest));
        // The new copy would be /b/a/sub, exactly where the first pair already puts /a/sub. Both
        // write the same content to the same place, so there is no warning.
        QTest::newRow("where the pair mirrors that folder anyway") << "/a/sub"
                                                                   << "/b/a"
                                                                   << "07:00"
                                                                   << "0100000"
                                                                   << "" << true << "";
        // Source and weekdays are shared, the destination is not; a duplicate needs both folders
        // to be equal.
        QTest::newRow("other pair") << "/a"
                                    << "/c"
                                    << "07:00"
                                    << "1010000"
                                    << "" << true << "";
    }
    void inputCheck() {
        QFETCH(QString, otkuda);
        QFETCH(QString, kuda);
        QFETCH(QString, time);
        QFETCH(QString, days);
        QFETCH(QString, date);
        QFETCH(bool, accepted);
        QFETCH(QString, warning);
        // Both tasks have the same folders, one weekly and one dated, so each table row is held
        // against both kinds of schedule.
        AListZadan& weekly = f_->AddTask("/a", "/b");
        weekly.Time = 7 * kHour;
        weekly.DnNedel = {true, false, true, false, false, false, false};
        AListZadan& dated = f_->AddTask("/a", "/b");
        dated.Time = 12 * kHour;
        dated.Date = static_cast<std::int32_t>(DaysFromCivil(2024, 3, 15));

        Fill(otkuda, kuda, time, days, date);
        f_->page.Button_DobavZadanClick();

        QCOMPARE(f_->app.LisZadan.size(), accepted ? 3u : 2u);
        // A refused add must leave the data unmarked. The flag is atomic, and load() gives
        // QCOMPARE a plain bool.
        QCOMPARE(f_->app.run.DannyeIzmeneny.load(), accepted);
        // One dialog at most, also for a task that is accepted with a warning.
        QCOMPARE(f_->dialogs.shown.size(), warning.isEmpty() ? 0u : 1u);
        if (!warning.isEmpty()) QVERIFY(f_->dialogs.shown.front().text.contains(warning));
    }

    void editingUnchangedIsNoDuplicate() {
        // The same pair on Monday and on Tuesday: valid together, yet each would collide with an
        // exact copy of itself.
        f_->AddTask("/a", "/b").DnNedel[0] = true;
        f_->AddTask("/a", "/b").DnNedel[1] = true;
        PageFixture::Select(View(), {1});
        // Select changes only the selection; the click handler is what loads the task into the
        // editor.
        f_->page.ListView_ZadanClick();
        // Set by hand so that the check below can see the edit clear it.
        f_->app.LisZadan[1]->BilZadan = true;
        f_->page.Button_RedaktZadanClick();
        // The edited task has to be left out of the duplicate search, or saving it unchanged would
        // be refused because of itself.
        QVERIFY(f_->dialogs.shown.empty());
        QVERIFY(!f_->app.LisZadan[1]->BilZadan);
        QVERIFY(f_->app.run.DannyeIzmeneny);
    }

    void addTakesTheEditorsValues() {
        // Blanks around the paths test the trimming, and the time field holds only its colon,
        // which has to be read as midnight, 0.0.
        Fill(QStringLiteral("  /src  "), QStringLiteral("/dst "), QStringLiteral("  :  "),
             QStringLiteral("0000001"), {});
        Find<QLineEdit>("Edit_Prim")->setText(QStringLiteral(" note "));
        Find<QCheckBox>("Check_NaPause")->setChecked(true);
        f_->page.Button_DobavZadanClick();

        QCOMPARE(f_->app.LisZadan.size(), 1u);
        const AListZadan& t = *f_->app.LisZadan.front();
        QCOMPARE(t.Otkuda, std::string("/src"));
        QCOMPARE(t.Kuda, std::string("/dst"));
        QCOMPARE(t.Prim, std::string("note"));
        QCOMPARE(t.Time, 0.0);
        QVERIFY(t.DnNedel[6] && t.NaPause && t.Date == 0);
        // Adding also tidies the form: the empty time now shows as 00:00 and the pause box is
        // cleared, so the next task does not start paused by accident.
        QCOMPARE(Find<QLineEdit>("Time_Zadan")->text(), QStringLiteral("00:00"));
        QVERIFY(!Find<QCheckBox>("Check_NaPause")->isChecked());
        // The new task becomes the selected row.
        QVERIFY(View()->selectionModel()->isRowSelected(0, {}));
    }

    // The handler reads the box after the double-click's first click toggled it.
    void weekdayDoubleClickSetsAllToTheToggledState() {
        Day(0)->setChecked(true);
        // A single click changes its own box and no other.
        QTest::mouseClick(Day(1), Qt::LeftButton);
        QVERIFY(Day(1)->isChecked() && !Day(2)->isChecked());

        // The first click checks the Sunday box, and the double-click then copies that checked
        // state to all seven.
        DoubleClick(Day(6));  // was unchecked
        for (int i = 0; i < 7; ++i)
            QVERIFY(Day(i)->isChecked());

        // Thursday is made different from the rest, so a handler that merely flipped each box
        // would leave it checked and fail.
        Day(3)->setChecked(false);
        Day(4)->setChecked(true);
        DoubleClick(Day(4));  // was checked
        for (int i = 0; i < 7; ++i)
            QVERIFY(!Day(i)->isChecked());
    }

    // The two size columns share their title; their hints say which folder each measures.
    void theSizeColumnsSayWhichFolderTheyMeasure() {
        const auto hint = [this](int column) {
            return f_->page.TaskModel()->headerData(column, Qt::Horizontal, Qt::ToolTipRole);
        };
        QCOMPARE(hint(TaskListModel::kRazmerO).toString(),
                 QStringLiteral("Размер (Мб)  -  Откуда"));
        QCOMPARE(hint(TaskListModel::kRazmerK).toString(), QStringLiteral("Размер (Мб)  -  Куда"));
        // A column with a title of its own has no hint.
        QVERIFY(!hint(TaskListModel::kPuti).isValid());
    }

    // A paused task must stay paused after a restart: closing asks to save.
    void pauseToggleMarksTheDataChanged() {
        f_->AddTask("/a", "/b");
        f_->AddTask("/c", "/d");
        PageFixture::Select(View(), {0, 1});
        f_->page.ListView_ZadanClick();
        // One call acts on all selected rows: both tasks go from running to paused.
        f_->page.PML_PostSnytPauseClick();
        QVERIFY(f_->app.LisZadan[0]->NaPause && f_->app.LisZadan[1]->NaPause);
        QVERIFY(f_->app.run.DannyeIzmeneny);
        // The form follows the task it shows: Edit keeps the task as the menu left it.
        auto* box = Find<QCheckBox>("Check_NaPause");
        QVERIFY(box->isChecked());
        f_->page.PML_PostSnytPauseClick();
        QVERIFY(!box->isChecked());
        // Edit writes the form into the selected task. Had the box stayed checked after the second
        // toggle, this would pause the task again.
        PageFixture::Select(View(), {0});
        f_->page.Button_RedaktZadanClick();
        QVERIFY(!f_->app.LisZadan[0]->NaPause);
    }

    // The date field's calendar starts its weeks on Monday and writes the day it was given.
    void dateCalendar() {
        Find<QLineEdit>("Date_Zadan")->setText(QStringLiteral("15.03.2024"));
        f_->page.Editor()->Kalendar();
        // The popup is searched for after Kalendar() has opened it, by the field's name with
        // "Popup" added.
        auto* calendar = f_->page.findChild<QCalendarWidget*>("Date_ZadanPopup");
        QVERIFY(calendar);
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Monday);
        QCOMPARE(calendar->selectedDate(), QDate(2024, 3, 15));
        // The signal is sent directly, which picks a day without depending on where the calendar
        // draws it.
        emit calendar->clicked(QDate(2024, 4, 1));
        QCOMPARE(Find<QLineEdit>("Date_Zadan")->text(), QStringLiteral("01.04.2024"));
    }

    void clearingTheDateMakesATaskWeekly() {
        AListZadan& t = f_->AddTask("/a", "/b");
        t.Date = static_cast<std::int32_t>(DaysFromCivil(2024, 3, 15));
        // The date was set after the task was added, so the row has to be loaded before the field
        // can be cleared; otherwise the editor would never have held the date.
        PageFixture::Select(View(), {0});
        f_->page.ListView_ZadanClick();
        Find<QLineEdit>("Date_Zadan")->clear();
        // Without a date the task needs a weekday, or the input check would refuse the edit.
        Day(0)->setChecked(true);
        f_->page.Button_RedaktZadanClick();
        // Date 0 means "no date", and HasDate() follows it.
        QCOMPARE(t.Date, 0);
        QVERIFY(t.DnNedel[0] && !t.HasDate());
    }

    void editAsCopiesScheduleButNotPaths() {
        // Despite its name this is a task, the one whose settings the other two are to take over.
        AListZadan& model = f_->AddTask("/m1", "/m2", "model");
        model.Time = 6 * kHour;
        model.DnNedel[4] = true;
        model.NaPause = true;
        f_->AddTask("/b1", "/b2", "b");
        f_->AddTask("/c1", "/c2", "c");
        PageFixture::Select(View(), {1, 2});
        // Starts a mode instead of changing anything: the two selected tasks wait, and the next
        // click on a row chooses the task to copy from.
        f_->page.PML_RedaktTimeZadanClick();
        QVERIFY(f_->app.run.RedaktKak);

        PageFixture::Select(View(), {0});
        f_->page.ListView_ZadanClick();
        for (std::size_t i : {1u, 2u}) {
            const AListZadan& t = *f_->app.LisZadan[i];
            // Time, weekdays, pause and note are taken over. The folders are not, so both tasks
            // still copy what they did before.
            QCOMPARE(t.Time, model.Time);
            QVERIFY(t.DnNedel == model.DnNedel && t.NaPause && t.Prim == "model");
            // The mark for a waiting task is gone, and with RedaktKak off the next click is an
            // ordinary one again.
            QVERIFY(!t.RedTimZ);
        }
        QCOMPARE(f_->app.LisZadan[1]->Otkuda, std::string("/b1"));
        QVERIFY(!f_->app.run.RedaktKak);
    }

    void sortByPathTwice() {
        // A click on the header of an empty list must not even remember the column, or the first
        // real click would count as the second and sort backwards.
        f_->page.ListView_ZadanColumnClick(TaskListModel::kPuti);  // empty list: nothing
        QCOMPARE(f_->page.TaskModel()->Sorting().stolbec, 0);
        f_->AddTask("/b", "/x");
        f_->AddTask("/A", "/x");
        f_->AddTask("/c", "/x");
        // The first click sorts upwards and a second one on the same column turns the order round.
        // Paths() reads the application's list, so the tasks themselves are moved, not just their
        // display.
        f_->page.ListView_ZadanColumnClick(TaskListModel::kPuti);
        QCOMPARE(Paths(), QStringList({"/A", "/b", "/c"}));
        f_->page.ListView_ZadanColumnClick(TaskListModel::kPuti);
        QCOMPARE(Paths(), QStringList({"/c", "/b", "/A"}));
        // Sorting does not count as a change to be saved, unlike moving a task by hand in
        // dropMovesTask.
        QVERIFY(!f_->app.run.DannyeIzmeneny);
    }

    // Both lists' horizontal scroll bars page by their own width minus 5 pixels.
    void horizontalScrollBarsPageByTheirWidth() {
        for (QTableView* view : {static_cast<QTableView*>(View()),
                                 static_cast<QTableView*>(f_->page.History()->findChild<ListView*>(
                                     "ListView_Zadany"))}) {
            QScrollBar* bar = view->horizontalScrollBar();
            // The bar must be there to be pressed; this relies on the columns being wider than the
            // page set in init.
            QVERIFY(bar->isVisible());
            QTest::mousePress(bar, Qt::LeftButton, {},
                              QPoint(bar->width() - 30, bar->height() / 2));
            // Compared while the button is still down, so a page step that is set only on the
            // press is covered as well.
            QCOMPARE(bar->pageStep(), bar->width() - 5);
            QTest::mouseRelease(bar, Qt::LeftButton, {},
                                QPoint(bar->width() - 30, bar->height() / 2));
        }
    }

    void dropMovesTask() {
        for (const char* p : {"/0", "/1", "/2", "/3"})
            f_->AddTask(p, "/x");
        // Two pixels above the lower edge, in the empty area under four rows. The check that
        // follows makes sure no row reaches that far.
        const QPoint belowLast(10, View()->viewport()->height() - 2);
        QVERIFY(!View()->indexAt(belowLast).isValid());

        PageFixture::Select(View(), {1});
        // A drop under the last row moves the task to the end: /1 leaves index 1 and the others
        // close up.
        f_->page.ListView_ZadanDragDrop(belowLast);
        QCOMPARE(Paths(), QStringList({"/0", "/2", "/3", "/1"}));
        // The selection goes with the task to its new row.
        QVERIFY(View()->selectionModel()->isRowSelected(3, {}));
        QVERIFY(f_->app.run.DannyeIzmeneny);

        // /1 is now in row 3. Dropped on row 0 it takes that place, and /0, /2 and /3 each move
        // down by one.
        PageFixture::Select(View(), {3});
        f_->page.ListView_ZadanDragDrop(
            View()->visualRect(f_->page.TaskModel()->index(0, 0)).center());
        QCOMPARE(Paths(), QStringList({"/1", "/0", "/2", "/3"}));
    }

    void deleteSelected_data() {
        QTest::addColumn<bool>("warnings");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<int>("questions");
        // With warnings off the tasks go at once, so no question is counted and the scripted
        // answer is not needed.
        QTest::newRow("warnings off") << false << true << QStringList{"/1"} << 0;
        QTest::newRow("answered yes") << true << true << QStringList{"/1"} << 1;
        QTest::newRow("answered no") << true << false << QStringList{"/0", "/1", "/2"} << 1;
    }
    void deleteSelected() {
        QFETCH(bool, warnings);
        QFETCH(bool, yes);
        QFETCH(QStringList, left);
        QFETCH(int, questions);
        for (const char* p : {"/0", "/1", "/2"})
            f_->AddTask(p, "/x");
        f_->app.opt.PokPreduprOkn = warnings;
        f_->dialogs.answers = {yes ? Answer::Yes : Answer::No};
        // Rows 0 and 2 have one between them: deleting row 0 first moves /2 to row 1, so the old
        // number 2 would no longer find it.
        PageFixture::Select(View(), {0, 2});
        f_->page.Button_UdalZadanClick();
        QCOMPARE(Paths(), left);
        QCOMPARE(static_cast<int>(f_->dialogs.shown.size()), questions);
        if (questions) QVERIFY(f_->dialogs.shown.front().text.contains("задания: 2 шт ?"));
    }

    void deleteAfterSchedulerRemovedARow() {
        AddPast("/past");
        for (const char* p : {"/1", "/2", "/3"})
            f_->AddTask(p, "/x");
        // Selects /1 and /3. The pass then removes /past, which puts /1, /2 and /3 in rows 0 to 2.
        // Going by the old numbers would delete /2 and find no row 3, so the page has to hold on
        // to the tasks themselves.
        PageFixture::Select(View(), {1, 3});
        SchedulerDuringQuestion();
        f_->page.Button_UdalZadanClick();
        QCOMPARE(Paths(), QStringList{"/2"});
        // The model must have followed both removals, the scheduler's and the page's own.
        QCOMPARE(f_->page.TaskModel()->rowCount(), 1);
    }

    // "Размер папок" on two rows and "Посчитать все": a scheduler pass during the measurement
    // removes the first task.
    void sizesAfterSchedulerRemovedARow() {
        // The first round measures the selected rows, the second the whole list. Both start from
        // an empty list, and the model is told of the clearing before new tasks come in.
        for (const bool all : {false, true}) {
            f_->app.LisZadan.clear();
            f_->page.TasksReset();
            TempDir dir;
            dir.Write("a/f", std::string(10, 'a'));
            dir.Write("b/f", std::string(20, 'b'));
            dir.Mkdir("d");
            AddPast(dir / "past");
            // The references outlive the removal of the first task, because the list holds
            // pointers and each task stays where it is in memory.
            AListZadan& a = f_->AddTask(dir / "a", dir / "d");
            AListZadan& b = f_->AddTask(dir / "b", dir / "d");
            // The first folder listed triggers the scheduler pass, so /past disappears after the
            // measurement has begun and before its results are stored.
            OnFirstListing fs([this] { TikStatus(f_->app); });
            f_->testFs.Use(&fs);
            PageFixture::Select(View(), {1, 2});
            all ? f_->page.Button_RazmerPapokVseClick() : f_->page.PML_RazmerPapokClick();
            QCOMPARE(f_->app.LisZadan.size(), 2u);
            // Each size must reach its own task. Stored by the old row numbers, the 10 bytes of a
            // would end up in b.
            QCOMPARE(a.SizeO, 10);
            QCOMPARE(b.SizeO, 20);
            // The last dialog reports the sum, 10 + 20.
            QVERIFY(f_->dialogs.shown.back().text.contains("30 "));
            // The file system is a local of this round, so the fixture must let go of it before it
            // is destroyed.
            f_->testFs.Use(nullptr);
        }
    }

    void runOfATaskRemovedDuringTheQuestion() {
        TempDir dir;
        dir.Write("s/f", "x");
        // The source exists and holds a file, so a run would really have something to copy if it
        // went ahead.
        AddPast(dir / "s").Kuda = dir / "d";
        PageFixture::Select(View(), {0});
        SchedulerDuringQuestion();
        // The pass removes the task while the question is open. The answer then refers to a task
        // that is gone, and the page must neither queue it nor write a history row.
        f_->page.Button_ZapuskZadanClick();
        QVERIFY(f_->app.LisZadan.empty());
        QVERIFY(f_->app.LisZapusk.empty() && f_->app.LisZadany.empty());
    }

    void runSelected() {
        TempDir dir;
        dir.Mkdir("dest");
        for (const char* name : {"s1", "s2", "s3"}) {
            dir.Mkdir(name);
            f_->AddTask(dir / name, dir / "dest");
        }
        PageFixture::Select(View(), {1});
        // A single selected task is asked about first, and No leaves the history empty.
        f_->dialogs.answers = {Answer::No};
        f_->page.Button_ZapuskZadanClick();
        QCOMPARE(f_->dialogs.shown.size(), 1u);
        QVERIFY(f_->dialogs.shown.front().text.contains("Запустить задание"));
        QVERIFY(f_->app.LisZadany.empty());

        // Clears the recorded question, so that the check after the next run sees only new
        // dialogs.
        f_->dialogs.shown.clear();
        PageFixture::Select(View(), {0, 1, 2});
        // Several selected tasks start without a question, and each one gets its own history row.
        f_->page.Button_ZapuskZadanClick();
        QVERIFY(f_->dialogs.shown.empty());
        QCOMPARE(f_->app.LisZadany.size(), 3u);
        QVERIFY(f_->app.LisZadan[0]->BilZadan);
    }

    // A task whose copy's drive is unplugged, started from the page: the window asks whether to
    // mirror onto the disk beneath from now on. No refuses the run (its history row says why,
    // nothing is made); yes runs it and remembers that disk as the copy's drive.
    void runIntoAnotherDrive_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void runIntoAnotherDrive() {
        QFETCH(bool, accept);
        TempDir dir;
        dir.Write("fstab", "");
        dir.Write("src/a.txt", "a");
        dir.Mkdir("usb");
        dir.Mkdir("scratch");
        // State file and mount table both lie in the temporary folder, so the machine's real
        // drives have no influence on the result.
        DriveMemory memory(dir / "state/drives", dir / "fstab");
        memory.askForNewDrive = true;  // as the program's start-up sets it
        f_->app.drives = &memory;
        std::string why;
        // Mounting may not be possible where the test runs; the case is then skipped with the
        // reason instead of failing.
        auto usb = TestMount::Make(DriveKind::Tmpfs, dir / "usb", dir / "scratch", why);
        if (!usb) QSKIP(why.c_str());
        f_->AddTask(dir / "src", dir / "usb/backup");
        // Scripts the answers, forgets earlier dialogs, starts the task from the page and returns
        // the text of the newest history row. It reads back(), so the run must have left at least
        // one row.
        const auto runFromPage = [&](std::deque<Answer> answers) {
            f_->dialogs.answers = std::move(answers);
            f_->dialogs.shown.clear();
            PageFixture::Select(View(), {0});
            f_->page.Button_ZapuskZadanClick();
            return f_->app.LisZadany.back()->Puti;
        };
        // The first run goes to the mounted drive and makes it the known one for this copy;
        // without it there would be nothing to compare the disk beneath with.
        QVERIFY(QString::fromStdString(runFromPage({Answer::Yes})).contains("добавлено = 1"));
        // The folder is still there after unmounting, but now it is the empty one on the disk
        // beneath.
        QVERIFY(usb->Unmount());

        const std::string copy = dir / "usb/backup/src";
        const std::string said = runFromPage({Answer::Yes, accept ? Answer::Yes : Answer::No});
        // After "start the task?" comes the drive's question; a run accepted goes on with its
        // own boxes (what it found, that it finished).
        QCOMPARE(f_->dialogs.shown.size(), accept ? 4u : 2u);
        // Index 0 is the question whether to start the task, so the drive's question has to be the
        // second.
        QVERIFY(f_->dialogs.shown[1].text.contains(
            QString::fromStdString(f_->app.strtab(kStrNewDrive))));
        std::string where;
        if (accept) {
            // The file counts as added once more, since the disk beneath never had it.
            QVERIFY2(QString::fromStdString(said).contains("добавлено = 1"), said.c_str());
            QVERIFY(std::filesystem::exists(copy + "/a.txt"));
            QCOMPARE(memory.Check(copy, where), DriveVerdict::Known);
        } else {
            QVERIFY2(said.find(f_->app.strtab(kMsgOtherDrive)) != std::string::npos, said.c_str());
            // Not even the backup folder may be created after a No, and the drive memory must
            // still call this disk a different one.
            QVERIFY(std::filesystem::is_empty(dir / "usb"));
            QCOMPARE(memory.Check(copy, where), DriveVerdict::Other);
        }
        // The memory is a local of this test, so the application must not keep the pointer after
        // it ends.
        f_->app.drives = nullptr;
    }

    // The summary popup of run all ends with the moment as the history writes it (no month
    // name of the system's language, no time-zone name).
    void runAllReportTimeIsTheHistorysForm() {
        TempDir dir;
        dir.Write("s/f", "x");
        f_->AddTask(dir / "s", dir / "d");
        // The report is collected only for summary popups, so they are switched on before the run.
        f_->app.opt.PokVspOkn = true;
        f_->run.RunAll();
        // Checked first, because back() on an empty list is undefined.
        QVERIFY(!f_->app.LisVspOkn.empty());
        const QString report = QString::fromStdString(f_->app.LisVspOkn.back());
        QVERIFY2(report.endsWith(
                     QString::fromStdString(TekstDataVremyaPolnyi(f_->app, f_->clock.Now()))),
                 qPrintable(report));
    }

    void runControlsOffQueueNothing() {
        f_->AddTask("/a", "/b");
        f_->page.EnableRunControls(false);
        QVERIFY(!Find<QAction>("PML_ZapuskZadan")->isEnabled());
        PageFixture::Select(View(), {0});
        // The handler is called directly, past the disabled menu entry, so it has to refuse by
        // itself: no question, no queue, no history row.
        f_->page.Button_ZapuskZadanClick();
        QVERIFY(f_->dialogs.shown.empty());
        QVERIFY(f_->app.LisZapusk.empty() && f_->app.LisZadany.empty());
    }

    void pauseCaptionsFollowPauseAll() {
        auto* button = Find<QToolButton>("Button_PauseZadan");
        // The caption names the current state, not what a click would do.
        const QString working = QStringLiteral("В работе все");
        QCOMPARE(Find<QAction>("PMLy_PauseZadanVse")->text(), working);
        // The button, the two menu entries and the Home key all switch the same state. Each step
        // changes it in one place and reads the captions in others, so a control that is not
        // updated is noticed.
        button->click();
        QCOMPARE(Find<QAction>("PML_PauseZadanVse")->text(), QStringLiteral("На паузе все"));
        QCOMPARE(button->toolTip(), QStringLiteral(" На паузе все "));
        Find<QAction>("PMLy_PauseZadanVse")->trigger();
        QCOMPARE(Find<QAction>("PML_PauseZadanVse")->text(), working);
        QCOMPARE(Find<QAction>("PMLy_PauseZadanVse")->text(), working);
        QVERIFY(!f_->app.run.PauzaVse);

        // Home toggles while the list has the focus.
        f_->page.activateWindow();
        // Focus, and with it the key press, works only in the active window.
        QVERIFY(QTest::qWaitForWindowActive(&f_->page));
        View()->setFocus();
        // In a list Home normally jumps to the first entry; here the page has to catch the key
        // before the view uses it up.
        QTest::keyClick(View(), Qt::Key_Home);
        QVERIFY(f_->app.run.PauzaVse);
    }
};

}  // namespace zd::test

// Makes a main() with a QApplication, which the widgets need. The moc include after it has to
// stay, as the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(zd::test::TasksPageTest)
#include "tasks_page_test.moc"
