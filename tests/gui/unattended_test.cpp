// The window beside the scheduler service: its history starts with the journal, takes in the
// runs another process writes while it is open, writes its own once, the window yields the
// schedule to a service, its task list follows the service's saves of the data file, and the
// settings switch turns the service on and off.
#include <QAbstractItemView>
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "core/app_state.h"
#include "core/schedule.h"
#include "core/strtab.h"
#include "platform/datafile_store.h"
#include "platform/history_journal.h"
#include "platform/scheduler_lock.h"
#include "shell/main_window.h"
#include "shell/service_switch.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

namespace zd::test {

class UnattendedTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    FakeClock clock_;
    ScriptedDialogs dialogs_;
    SwitchFs files_;

    std::string State() const { return *dir_ / "state"; }
    std::string Locks() const { return *dir_ / "run"; }
    std::unique_ptr<TAAForm1> Open() {
        auto w = std::make_unique<TAAForm1>(clock_, dialogs_, files_, dir_->path(),
                                            QString::fromStdString(dir_->path()));
        w->UseUnattended(State(), Locks());
        return w;
    }
    static AListZadany Entry(const std::string& text) {
        AListZadany e;
        e.DT = 45000.5;
        e.Size = 10;
        e.Vrem = 0.001;
        e.Puti = text;
        e.Otkuda = "/a";
        e.Kuda = "/b";
        return e;
    }
    static int Rows(TAAForm1& w) {
        return w.findChild<QAbstractItemView*>("ListView_Zadany")->model()->rowCount();
    }

    // A systemctl that notes its arguments, says the service is disabled, and fails while the
    // file "fail" exists.
    QString FakeSystemctl() const {
        const std::string path = *dir_ / "systemctl";
        std::ofstream(path) << "#!/bin/sh\n"
                            << "echo \"$*\" >>'" << (*dir_ / "calls") << "'\n"
                            << "case \"$*\" in *is-enabled*) echo disabled; exit 1 ;; esac\n"
                            << "[ -e '" << (*dir_ / "fail")
                            << "' ] && { echo 'no bus' >&2; exit 1; }\n"
                            << "exit 0\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return QString::fromStdString(path);
    }
    // Saves the data file as another program does, with these tasks (one-off tasks at noon of
    // the given days).
    void SaveAsService(const std::vector<std::int32_t>& days) {
        FakeBridge bridge;
        App other(bridge, clock_, files_);
        other.ProgDir = dir_->path();
        for (const std::int32_t day : days) {
            auto t = std::make_shared<AListZadan>();
            InitZadan(*t, Weekdays::None);
            t->Otkuda = "/src/" + std::to_string(day);
            t->Kuda = "/dst";
            t->Date = day;
            t->Time = 0.5;
            other.LisZadan.push_back(t);
        }
        QVERIFY(SohranitDannye(other));
    }
    // The tasks of the data file as a new read finds them.
    std::size_t TasksInFile() {
        FakeBridge bridge;
        App other(bridge, clock_, files_);
        other.ProgDir = dir_->path();
        ZagruzitDannye(other);
        return other.LisZadan.size();
    }
    std::string Calls() const {
        std::ifstream in(*dir_ / "calls");
        return {std::istreambuf_iterator<char>(in), {}};
    }

  private slots:
    void init() { dir_ = std::make_unique<TempDir>(); }
    void cleanup() { dir_.reset(); }

    void historyStartsWithTheJournalAndFollowsOtherWriters() {
        HistoryJournal journal(State());
        QVERIFY(journal.Append(Entry("last night")));
        QVERIFY(journal.Append(Entry("this morning")));
        auto w = Open();
        QCOMPARE(Rows(*w), 2);
        QCOMPARE(w->app().LisZadany[1]->Puti, std::string("this morning"));
        // The service (another process) finishes a run.
        std::ofstream(journal.Path(), std::ios::app) << StrokaZhurnala(Entry("service"), 1) << '\n';
        QTRY_COMPARE(Rows(*w), 3);
        QCOMPARE(w->app().LisZadany[2]->Puti, std::string("service"));
        // The window's own run is written once and not taken in twice.
        App& app = w->app();
        const PLisZadany own = AddRunRow(app, "own", "/a", "/b", -1, -1.0, 45000.6);
        FinishRunRow(app, own, "own  -  done", 5, 0.0001);
        QTRY_COMPARE(journal.ReadAll().entries.size(), std::size_t{4});
        QTest::qWait(200);
        QCOMPARE(Rows(*w), 4);
        QCOMPARE(static_cast<int>(app.LisZadany.size()), 4);
    }

    void theWindowLeavesTheScheduleToARunningService() {
        auto w = Open();
        SchedulerLock service(std::string(*dir_ / "Posl.ofs"), Locks());
        QVERIFY(service.TakeService());
        w->TikStatusUi();
        QVERIFY(service.TryTake());  // the window had it and let it go between runs
        w.reset();
        auto again = Open();
        again->TikStatusUi();
        QVERIFY(service.Held());
    }

    void theTaskListFollowsTheServicesSavesAndKeepsUnsavedEdits() {
        SaveAsService({46001, 46002, 46003});
        auto w = Open();
        App& app = w->app();
        QCOMPARE(app.LisZadan.size(), std::size_t{3});
        auto* view = w->findChild<QAbstractItemView*>("ListView_Zadan");
        view->selectionModel()->select(view->model()->index(2, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The service ran the first one-off task and took it out.
        SaveAsService({46002, 46003});
        QTRY_COMPARE(app.LisZadan.size(), std::size_t{2});
        QCOMPARE(view->model()->rowCount(), 2);
        // The selection stays on its task, which moved up a row.
        const QModelIndexList rows = view->selectionModel()->selectedRows();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].row(), 1);
        QVERIFY(!app.run.DannyeIzmeneny);

        // The user adds a task and has not saved it when the service takes out the next one.
        auto added = std::make_shared<AListZadan>();
        InitZadan(*added, Weekdays::Every);
        added->Otkuda = "/mine";
        added->Kuda = "/dst";
        app.LisZadan.push_back(added);
        OtmetitIzmen(app);
        SaveAsService({46003});
        QTRY_COMPARE(app.LisZadan.size(), std::size_t{2});
        QCOMPARE(app.LisZadan[1], added);
        QVERIFY(app.run.DannyeIzmeneny);
        // The window's save brings back none of the tasks the service took out.
        QVERIFY(SohranitDannye(app));
        QCOMPARE(TasksInFile(), std::size_t{2});
        QTest::qWait(100);  // its own save read back changes nothing
        QCOMPARE(app.LisZadan.size(), std::size_t{2});
    }

    void theSwitchEnablesTheServiceAndTellsAboutLingering() {
        FakeBridge bridge;
        App app(bridge, clock_, files_);
        ServiceSwitch sw(app);
        sw.systemctl = FakeSystemctl();
        sw.lingerFolder = QString::fromStdString(*dir_ / "linger");
        sw.Refresh();
        QTRY_VERIFY(Calls().find("--user is-enabled zelvo-sync.service") != std::string::npos);
        QVERIFY(!sw.isChecked());

        QSignalSpy switched(&sw, &ServiceSwitch::switched);
        sw.click();
        QTRY_COMPARE(switched.size(), 1);
        QVERIFY(Calls().find("--user enable --now zelvo-sync.service") != std::string::npos);
        QVERIFY(sw.isChecked() && sw.isEnabled());
        auto boxes = bridge.TakeBoxes();
        QCOMPARE(boxes.size(), std::size_t{1});  // no lingering yet: how to allow it
        QVERIFY(boxes[0].text.find("loginctl enable-linger") != std::string::npos);

        std::ofstream(*dir_ / "fail") << "";
        sw.click();
        QTRY_VERIFY(Calls().find("--user disable --now zelvo-sync.service") != std::string::npos);
        QTRY_VERIFY(sw.isEnabled());
        QVERIFY(sw.isChecked());  // systemd refused: it stays as it is
        boxes = bridge.TakeBoxes();
        QCOMPARE(boxes.size(), std::size_t{1});
        QVERIFY(boxes[0].text.find(app.strtab(kMsgServiceNotSwitched)) != std::string::npos);
        QVERIFY(boxes[0].text.find("no bus") != std::string::npos);
    }
};

}  // namespace zd::test

QTEST_MAIN(zd::test::UnattendedTest)
#include "unattended_test.moc"
