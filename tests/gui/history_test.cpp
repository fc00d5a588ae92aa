// The history list: rows of running and finished runs, failures, sorting, repeat and clear.
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "tasks/failures_dialog.h"
#include "tasks/task_texts.h"
#include "tests/gui/task_page_fixture.h"
#include "tests/support/tempdir.h"

namespace zd::test {

// Drives the history list of a task page and reads the outcome back through the view's own model
// and selection. Tests put rows in with Add, change them with FinishRunRow or through the returned
// entry, then call the panel's click handlers directly. Questions the page asks land in the
// fixture's scripted dialogs, which hold answers prepared beforehand. Qt Test calls init and
// cleanup around each test function, so every one starts with a new PageFixture, and rows, sort
// order and language do not carry over.
class HistoryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PageFixture> f_;

    HistoryModel* Model() const { return f_->page.History()->Model(); }
    ListView* View() const { return f_->page.History()->View(); }
    QString Cell(int row, int column, int role = Qt::DisplayRole) const {
        return Model()->index(row, column).data(role).toString();
    }
    PLisZadany Add(const std::string& text, const std::string& otkuda, std::int64_t size) {
        // A negative size marks a run still in progress and goes with a negative duration.
        // Durations are fractions of a day, so 1.0 / 1440 is one minute.
        const TDateTime vrem = size < 0 ? -1.0 : 1.0 / 1440;
        return AddRunRow(f_->app, text, otkuda, "/dest", size, vrem, f_->clock.Now());
    }

  private slots:
    void init() { f_ = std::make_unique<PageFixture>(); }
    void cleanup() { f_.reset(); }

    void runningRowTurnsIntoFinishedRow() {
        const PLisZadany e = Add("/src  ->  /dest", "/src", -1);
        QCOMPARE(Model()->rowCount(), 1);
        QCOMPARE(Cell(0, HistoryModel::kVremya), QString());
        QCOMPARE(Cell(0, HistoryModel::kRazmer), QStringLiteral("?"));
        QCOMPARE(Model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), kCvetSeryi);
        // Nothing here selects the row: adding it has to do that.
        QVERIFY(View()->selectionModel()->isRowSelected(0, {}));

        // 1572864 bytes divided by 1048576 give the 1.5 shown, and 5.0 / 1440 of a day gives
        // 00:05:00.
        FinishRunRow(f_->app, e, "/src  ->  /dest  -  done", 1572864, 5.0 / 1440);
        QCOMPARE(Cell(0, HistoryModel::kVremya), QStringLiteral("00:05:00"));
        QCOMPARE(Cell(0, HistoryModel::kRazmer), QStringLiteral("1.5"));
        QCOMPARE(Cell(0, HistoryModel::kPuti), QStringLiteral("/src  ->  /dest  -  done"));
        QVERIFY(!Model()->index(0, 0).data(Qt::BackgroundRole).isValid());
    }

    void failuresAreMarkedAndListed() {
        Add("clean", "/a", 10);
        const PLisZadany e = Add("failed", "/b", 10);
        // The failures go straight into the entry with no refresh call, so the model has to read
        // them from it when asked for data.
        e->Sboi = {{"/b/x", "copy", "No space left on device"}, {"/b/y", "delete", "Busy"}};
        QVERIFY(Model()->index(0, HistoryModel::kPuti).data(Qt::DecorationRole).isNull());
        QVERIFY(!Model()->index(1, HistoryModel::kPuti).data(Qt::DecorationRole).isNull());
        QCOMPARE(Cell(1, HistoryModel::kPuti, Qt::ToolTipRole), QStringLiteral("Ошибок: 2"));
        QCOMPARE(Cell(1, HistoryModel::kPuti), QStringLiteral("failed"));

        // The view's texts follow the language in force.
        f_->app.strtab.LoadBuiltin(2);
        QCOMPARE(Cell(1, HistoryModel::kPuti, Qt::ToolTipRole), QStringLiteral("Помилок: 2"));
        // No row is selected by hand, so the dialog must open for the row added last. The handler
        // has to return with the dialog still alive, or the lookup below would find nothing.
        f_->page.History()->PMLy_SboiClick();
        auto* dialog =
            f_->page.History()->findChild<FailuresDialog*>(QStringLiteral("Dialog_Sboi"));
        QVERIFY(dialog);
        QVERIFY(dialog->windowTitle().startsWith(QStringLiteral("Помилки  -  ")));
        QTableWidget* table = dialog->Table();
        QCOMPARE(table->horizontalHeaderItem(0)->text() + "|" +
                     table->horizontalHeaderItem(1)->text() + "|" +
                     table->horizontalHeaderItem(2)->text(),
                 QStringLiteral("Шлях|Операція|Помилка"));
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("/b/x"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("No space left on device"));
        QCOMPARE(table->item(1, 1)->text(), QStringLiteral("delete"));
    }

    void sortBySizePutsRunningFirst() {
        Add("b", "/b", 300);
        Add("a", "/a", -1);
        Add("c", "/c", 0);
        HistoryPanel* panel = f_->page.History();
        // A running row has size -1 and a finished one may have 0, so ascending order is -1, 0,
        // 300, which reads "acb".
        panel->ListView_ZadanyColumnClick(HistoryModel::kRazmer);
        QCOMPARE(Cell(0, HistoryModel::kPuti) + Cell(1, HistoryModel::kPuti) +
                     Cell(2, HistoryModel::kPuti),
                 QStringLiteral("acb"));
        // A second click on the same column reverses the order, putting 300 first; a click on
        // another column starts ascending again.
        panel->ListView_ZadanyColumnClick(HistoryModel::kRazmer);
        QCOMPARE(Cell(0, HistoryModel::kPuti), QStringLiteral("b"));
        panel->ListView_ZadanyColumnClick(HistoryModel::kPuti);
        QCOMPARE(Cell(0, HistoryModel::kPuti), QStringLiteral("a"));
    }

    void repeatOneRowAsks() {
        Add("x", "/src", 10);
        // The answer must be ready before the click, because the question is asked inside the
        // handler. After No, neither a row nor a queued run may be added.
        f_->dialogs.answers = {Answer::No};
        f_->page.History()->PMLy_PovtorZadanyClick();
        QCOMPARE(f_->dialogs.shown.size(), std::size_t{1});
        const QString asked = f_->dialogs.shown.front().text;
        QVERIFY(asked.contains(QStringLiteral("Запустить задание: \n\n")));
        QVERIFY(asked.contains(QStringLiteral("/src  ->  /dest ?")));
        QCOMPARE(Model()->rowCount(), 1);
        QVERIFY(f_->app.LisZapusk.empty());
    }

    // Identical folders: the runs add their rows at once, and nothing needs asking.
    void repeatThreeRowsAsksNothingAndKeepsSelection() {
        TempDir dir;
        dir.Mkdir("dest");
        for (const char* name : {"s1", "s2", "s3"}) {
            dir.Mkdir(name);
            AddRunRow(f_->app, name, dir / name, dir / "dest", 10, 0.001, f_->clock.Now());
        }
        PageFixture::Select(View(), {0, 1, 2});
        f_->page.History()->PMLy_PovtorZadanyClick();

        QVERIFY(f_->dialogs.shown.empty());
        QCOMPARE(Model()->rowCount(), 6);
        // Rows 3 to 5 are the repeats. With empty source folders their size is 0, not the 10 of
        // the rows they repeat, and they stay unselected so that the user's selection of rows 0 to
        // 2 is not disturbed.
        for (int row = 3; row < 6; ++row) {
            QCOMPARE(Cell(row, HistoryModel::kRazmer), QStringLiteral("0"));
            QVERIFY(!View()->selectionModel()->isRowSelected(row, {}));
        }
        QVERIFY(Cell(3, HistoryModel::kPuti).contains(QStringLiteral("s1")));
    }

    void clearDropsEntries() {
        Add("x", "/x", 10);
        // This handle keeps the entry reachable once the list is emptied, so the run can still
        // write its final text there without a row coming back.
        const PLisZadany running = Add("y", "/y", -1);
        QSignalSpy cleared(&f_->page, &TasksPage::historyCleared);
        f_->page.History()->PMLy_OchistLisZadanyClick();
        QCOMPARE(Model()->rowCount(), 0);
        QVERIFY(f_->app.LisZadany.empty());
        QCOMPARE(cleared.count(), 1);
        // The run still completes its own entry.
        FinishRunRow(f_->app, running, "done", 5, 0.001);
        QCOMPARE(running->Puti, std::string("done"));
        QCOMPARE(Model()->rowCount(), 0);
    }
};

}  // namespace zd::test

// The test class is declared in a .cpp file, so its moc output has to be included after it; Qt
// Test finds the slots through that meta-object.
QTEST_MAIN(zd::test::HistoryTest)
#include "history_test.moc"
