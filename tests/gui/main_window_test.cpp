// The main window: start-up language and page, the save question on closing, the End and
// Home keys, starting hidden without a notification area, and a main-thread run whose
// progress window is closed during the first of three tasks.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "core/schedule.h"
#include "platform/datafile_store.h"
#include "platform/linux_filesystem.h"
#include "shell/main_window.h"
#include "shell/sync_page.h"
#include "shell/tray.h"
#include "sync/runqueue.h"
#include "tasks/page_actions.h"
#include "tasks/progress_window.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

namespace zd::test {

// Closes the progress window when the first task's fifth file is copied.
class CloseDuringFirstTaskFs : public LinuxFileSystem {
  public:
    explicit CloseDuringFirstTaskFs(TAAForm1& w) : window(w) {}
    OpResult CopyFile(const std::string& s, const std::string& t, const CopyOptions& o) override {
        if (s.find("/t1/") != std::string::npos && ++copies == 5) window.progressWindow().close();
        return LinuxFileSystem::CopyFile(s, t, o);
    }
    TAAForm1& window;
    int copies = 0;
};

// Slows every copy down a little and lets the test look at the window between copies.
class WatchedCopiesFs : public LinuxFileSystem {
  public:
    explicit WatchedCopiesFs(std::function<void(int)> seen) : seen_(std::move(seen)) {}
    OpResult CopyFile(const std::string& s, const std::string& t, const CopyOptions& o) override {
        seen_(++copies_);
        QThread::msleep(2);
        return LinuxFileSystem::CopyFile(s, t, o);
    }

  private:
    std::function<void(int)> seen_;
    int copies_ = 0;
};

// Counts events of one type that reach the watched object.
class EventCounter : public QObject {
  public:
    EventCounter(QEvent::Type type, int& count) : type_(type), count_(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == type_) ++count_;
        return false;
    }

  private:
    QEvent::Type type_;
    int& count_;
};

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TempDir> dir_;
    FakeClock clock_;
    ScriptedDialogs dialogs_;
    SwitchFs files_;

    std::unique_ptr<TAAForm1> Open() {
        auto w = std::make_unique<TAAForm1>(clock_, dialogs_, files_, dir_->path(),
                                            QString::fromStdString(dir_->path()));
        w->show();
        QApplication::setActiveWindow(w.get());
        return w;
    }
    void SaveData(std::uint8_t langIndex, bool vtray) {
        FakeBridge bridge;
        App app(bridge, clock_, files_);
        app.ProgDir = dir_->path();
        app.opt.LangIndex = langIndex;
        app.opt.VTray = vtray;
        SohranitDannye(app);
    }
    // The options and window state as the data file now holds them.
    FormState Saved() {
        FakeBridge bridge;
        App app(bridge, clock_, files_);
        app.ProgDir = dir_->path();
        ZagruzitDannye(app);
        return app.form;
    }
    // A configured task; a past one-off task when past is set (the next pass removes it).
    AListZadan& AddTask(TAAForm1& w, const std::string& from, const std::string& to, bool past) {
        auto t = std::make_unique<AListZadan>();
        InitZadan(*t, Weekdays::None);
        t->Otkuda = from;
        t->Kuda = to;
        if (past) {
            t->Date = static_cast<std::int32_t>(clock_.Now());
            t->Time = 0.25;
        }
        w.app().LisZadan.push_back(std::move(t));
        return *w.app().LisZadan.back();
    }
    QString Tab(TAAForm1& w, int i) {
        return w.findChild<QTabWidget*>("PageControl")->tabText(i).trimmed();
    }

  private slots:
    void init() {
        dir_ = std::make_unique<TempDir>();
        dialogs_.answers.clear();
        dialogs_.shown.clear();
        files_.Use(nullptr);
        clock_.Set(45000.5);
    }

    void firstStartIsRussianOnTheSyncPage() {
        auto w = Open();
        QCOMPARE(Tab(*w, 0), QString("Синхронизация"));
        QCOMPARE(w->findChild<QTabWidget*>("PageControl")->currentIndex(), 0);
        QVERIFY(w->app().opt == Options{});
    }

    void thePanesMenuFollowsTheSettingsTheRunControlsAndTheTaskList() {
        auto w = Open();
        auto* onlyFiles = w->findChild<QAction*>("PMT_CopyOnlyFiles");
        QVERIFY(onlyFiles->isCheckable());
        onlyFiles->trigger();
        QVERIFY(w->app().opt.CopyOnlyFiles);
        QVERIFY(w->findChild<QCheckBox*>("Check_CopyOnlyFiles")->isChecked());
        auto* udal = w->findChild<QAction*>("PMT_UdalPapka");
        w->bridge().EnableRunControls(false);
        QVERIFY(!udal->isEnabled());
        w->bridge().EnableRunControls(true);
        QVERIFY(udal->isEnabled());
        // The task editor's buttons share the panes' folder chooser.
        dialogs_.folders = {std::string("/srv/Docs")};
        w->findChild<QToolButton*>("Button_Otkuda")->click();
        QCOMPARE(w->findChild<QLineEdit*>("Edit_Otkuda")->text(), QString("/srv/Docs"));
        // A remembered drop becomes the task list's last, selected row.
        auto* page = w->findChild<SyncPage*>();
        page->PMT_ZapomnSync->setChecked(true);
        page->sync->ZapomnitSync("/a", "/b");
        auto* list = w->findChild<QAbstractItemView*>("ListView_Zadan");
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->currentIndex().row(), 0);
    }

    void dataFileLanguageWinsOverYazikTxt() {
        std::ofstream(dir_->path() + "/yazik.txt") << '\x01';
        auto first = Open();
        QCOMPARE(first->app().strtab(kStrAttention), std::string("Увага"));  // Belarusian
        QCOMPARE(Tab(*first, 2), QString("Налады"));
        first.reset();
        SaveData(2, false);
        auto w = Open();
        QCOMPARE(Tab(*w, 2), QString("Налаштування"));  // Ukrainian
    }

    void saveQuestionAnswers() {
        for (const Answer a : {Answer::Cancel, Answer::No, Answer::Yes}) {
            std::filesystem::remove(dir_->path() + "/Posl.ofs");
            auto w = Open();
            w->app().run.DannyeIzmeneny = true;
            w->app().run.SyncIdet = true;
            dialogs_.answers = {a};
            w->close();
            QCOMPARE(dialogs_.shown.back().buttons, BoxButtons::YesNoCancel);
            QVERIFY(
                dialogs_.shown.back().text.contains("Сохранить изменения до закрытия программы?"));
            QCOMPARE(w->isVisible(), a == Answer::Cancel);
            QVERIFY(w->app().run.PrervatVse);  // the abort stands whatever the answer
            QVERIFY(!w->app().run.SyncIdet);
            QCOMPARE(std::filesystem::exists(dir_->path() + "/Posl.ofs"), a == Answer::Yes);
        }
    }

    // Qt's own dialogs follow the interface: Russian, Ukrainian, and Qt's English under a
    // language file; so do the labels that name the panes' sides.
    void qtsOwnTextsFollowTheLanguage() {
        const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        auto w = Open();
        QCOMPARE(cancel(), QStringLiteral("Отмена"));
        w->app().opt.LangIndex = 2;
        w->PrimenitYazik();
        QVERIFY(cancel() != QStringLiteral("Отмена") && cancel() != QStringLiteral("Cancel"));
        std::filesystem::copy_file(ZD_SOURCE_DIR "/lang/English.lng",
                                   dir_->path() + "/English.lng");
        w->app().opt.LangFile = "English.lng";
        w->PrimenitYazik();
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
        QCOMPARE(w->findChild<QLabel*>("Label_Copy1")->text(), QStringLiteral("Source"));
        QCOMPARE(w->findChild<QLabel*>("Label_Copy2")->text(), QStringLiteral("Destination"));
    }

    // The window opens as it was left, 1180 x 720 the first time.
    void theWindowOpensAtItsLastSize() {
        auto w = Open();
        QCOMPARE(w->size(), QSize(1180, 720));
        w->resize(1000, 700);
        w->move(40, 30);
        const QRect left = w->geometry();
        w->close();
        auto again = Open();
        QCOMPARE(again->geometry(), left);
    }

    // The session's end (SIGTERM at logout or shutdown) saves the changes without a question,
    // as the close timer does.
    void sigtermSavesWithoutAQuestion() {
        auto w = Open();
        AddTask(*w, "/a", "/b", false);
        w->app().run.DannyeIzmeneny = true;
        ::raise(SIGTERM);
        QVERIFY(QTest::qWaitFor(
            [this] { return std::filesystem::exists(dir_->path() + "/Posl.ofs"); }, 2000));
        QVERIFY(dialogs_.shown.empty());
        FakeBridge bridge;
        App saved(bridge, clock_, files_);
        saved.ProgDir = dir_->path();
        ZagruzitDannye(saved);
        QCOMPARE(saved.LisZadan.size(), size_t{1});
    }

    void endAndHomeActOnTheActiveWindowOnly() {
        auto w = Open();
        auto* list = w->findChild<QAbstractItemView*>("ListView_Zadan");
        w->findChild<QTabWidget*>("PageControl")->setCurrentIndex(1);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End);
        QVERIFY(w->app().run.PrervatVse);
        QTest::keyClick(list, Qt::Key_Home);
        QVERIFY(w->app().run.PauzaVse);
        QTest::keyClick(list, Qt::Key_Home, Qt::ShiftModifier);
        QVERIFY(!w->app().run.PauzaVse);
        w->app().run.PrervatVse = false;
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier | Qt::KeypadModifier);
        QVERIFY(w->app().run.PrervatVse);
    }

    // Inside a text field, a spin box or a date field the keys move the cursor and stop or
    // pause nothing.
    void endAndHomeKeepTheirMeaningWhileTyping() {
        auto w = Open();
        for (const char* name : {"Edit_Prim", "Date_Zadan", "Time_Zadan", "Spin_VremPokVspOkn"}) {
            auto* field = w->findChild<QWidget*>(name);
            QVERIFY2(field, name);
            auto* pages = w->findChild<QTabWidget*>("PageControl");
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(field)) pages->setCurrentIndex(i);
            field->setFocus();
            QVERIFY2(field->hasFocus(), name);
            QTest::keyClick(field, Qt::Key_End);
            QTest::keyClick(field, Qt::Key_Home);
            QTest::keyClick(field, Qt::Key_End, Qt::ShiftModifier);
            QVERIFY2(!w->app().run.PrervatVse && !w->app().run.PauzaVse, name);
        }
        w->findChild<QTabWidget*>("PageControl")->setCurrentIndex(1);
        auto* edit = w->findChild<QLineEdit*>("Edit_Otkuda");
        edit->setText("/abc");
        edit->setFocus();
        edit->setCursorPosition(1);
        QTest::keyClick(edit, Qt::Key_End);
        QCOMPARE(edit->cursorPosition(), 4);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
        QCOMPARE(edit->selectedText(), QString("/abc"));
        QVERIFY(!w->app().run.PrervatVse && !w->app().run.PauzaVse);
    }

    // Paused with nothing running, the status bar says so (as the tray icon's hint does).
    void theStatusBarShowsThePauseWithNothingRunning() {
        auto w = Open();
        auto* pause = w->findChild<QLabel*>("StatusPanelPause");
        QVERIFY(pause);
        QVERIFY(pause->isHidden());
        w->runControl().PauzaVseSmena();
        QVERIFY(pause->isVisible());
        QCOMPARE(pause->text(), QStringLiteral("На паузе все"));
        w->runControl().PauzaVseSmena();
        QVERIFY(pause->isHidden());
    }

    void startsVisibleWithoutANotificationArea() {
        SaveData(0, true);
        auto w = Open();
        QVERIFY(w->app().opt.VTray);
        QVERIFY(w->isVisible());  // offscreen there is no tray to hide into
    }

    // Hidden in the notification area (or minimised where there is none), closing a question
    // box or the progress window must not end the program.
    void keepsRunningWhileHidden_data() {
        QTest::addColumn<bool>("tray");
        QTest::newRow("notification area") << true;
        QTest::newRow("none") << false;
    }
    void keepsRunningWhileHidden() {
        QFETCH(bool, tray);
        auto w = Open();
        w->tray().SetAvailable([tray] { return tray; });
        w->tray().Minimize();
        QCOMPARE(w->isHidden(), tray);
        QTimer::singleShot(0, w.get(), [&w] {
            auto* box = new QWidget;
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->show();
            box->close();
            w->progressWindow().show();
            w->progressWindow().close();
        });
        QTimer::singleShot(300, qApp, [] { QCoreApplication::exit(42); });
        QCOMPARE(QCoreApplication::exec(), 42);
    }

    // Asked to start in the notification area, the window is never shown at all.
    void startsInTheTrayWithoutShowingTheWindow() {
        SaveData(0, true);
        TAAForm1 w(clock_, dialogs_, files_, dir_->path(), QString::fromStdString(dir_->path()));
        w.tray().SetAvailable([] { return true; });
        int shows = 0;
        EventCounter counter(QEvent::Show, shows);
        w.installEventFilter(&counter);
        w.Start();
        QTest::qWait(50);
        QCOMPARE(shows, 0);
        QVERIFY(!w.isVisible());
        w.tray().Restore();
        QVERIFY(w.isVisible());
        QCOMPARE(w.findChild<QTabWidget*>("PageControl")->currentIndex(), 0);
    }

    // Every save writes the window as it is now: the settings' apply button, the scheduler's
    // save after removing a past task, and the close timer (which asks nothing).
    void savesTakeTheWindowAsItIsNow() {
        auto w = Open();
        auto* left = w->findChild<QLineEdit*>("Edit_CopyBtn1");
        auto* right = w->findChild<QLineEdit*>("Edit_CopyBtn2");
        auto* pages = w->findChild<QTabWidget*>("PageControl");
        left->setText("/left");
        pages->setCurrentIndex(2);
        w->findChild<QPushButton*>("Button_PrimNastr")->click();
        QCOMPARE(Saved().CopyBtn1, std::string("/left"));
        QCOMPARE(int(Saved().AktivnStranica), 2);

        right->setText("/right");
        AddTask(*w, "/gone", "/x", true);
        w->TikStatusUi();
        QVERIFY(w->app().LisZadan.empty());
        QCOMPARE(Saved().CopyBtn2, std::string("/right"));

        left->setText("/last");
        w->app().run.DannyeIzmeneny = true;
        w->Timer_CloseProg().setInterval(0);
        w->Timer_CloseProg().start();
        QTRY_COMPARE(Saved().CopyBtn1, std::string("/last"));
        QVERIFY(dialogs_.shown.empty());
    }

    // A scheduled main-thread run happens outside the timer's slot: the clock goes on.
    void schedulerTicksDuringAScheduledRun() {
        auto w = Open();
        for (int i = 0; i < 300; ++i)
            dir_->Write("src/" + std::to_string(i), "x");
        AddTask(*w, *dir_ / "src", *dir_ / "d", false);
        App& app = w->app();
        app.run.ZapuskVseNaStarte = true;
        auto* clock = w->findChild<QLabel*>("StatusPanel3");
        QString seenLate;
        WatchedCopiesFs fs([&](int n) {
            if (n == 1) clock_.Set(clock_.Now() + 1.0 / 24);
            if (n == 290) seenLate = clock->text();
        });
        files_.Use(&fs);
        w->Timer_Status().setInterval(20);
        QTRY_VERIFY_WITH_TIMEOUT(!app.LisZadany.empty() && app.LisZadany[0]->Size > 0, 20000);
        QVERIFY2(seenLate.contains("13:00"), qPrintable(seenLate));
        QVERIFY(!app.run.ZapuskVseNaStarte);
    }

    // Passes tick during a run now; the close-after-synchronisation timer waits for its end.
    void closeTimerWaitsForTheRunsToEnd() {
        auto w = Open();
        w->app().opt.ZapuskVseZadan = true;
        w->app().opt.ZakrProgPoslSync = true;
        w->app().run.OcheredIdet = true;
        w->TikStatusUi();
        QVERIFY(!w->Timer_CloseProg().isActive());
        w->app().run.OcheredIdet = false;
        w->TikStatusUi();
        QVERIFY(w->Timer_CloseProg().isActive());
        w->Timer_CloseProg().stop();
    }

    // The scheduler keeps the progress window above the main window without taking the
    // keyboard from it.
    void progressWindowNeverTakesTheKeyboard() {
        auto w = Open();
        w->progressWindow().show();
        QVERIFY(QTest::qWaitForWindowExposed(&w->progressWindow()));
        QTest::qWait(50);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->TikStatusUi();
        QTest::qWait(100);
        QCOMPARE(QApplication::activeWindow(), w.get());
        w->progressWindow().hide();
    }

    // Once every run has ended (an abort by the close query's Cancel included), the status
    // gauge goes away even short of 99 %.
    void statusGaugeGoesWhenEveryRunHasEnded() {
        auto w = Open();
        w->app().opt.PokPreduprOkn = false;
        w->bridge().Progress({.open = true});
        auto* gauge = w->findChild<QProgressBar*>("Gauge1");
        QVERIFY(gauge && !gauge->isHidden());
        w->app().run.OcheredIdet = true;  // a pass in progress keeps it
        w->TikStatusUi();
        QVERIFY(!gauge->isHidden());
        w->app().run.OcheredIdet = false;
        w->TikStatusUi();
        QVERIFY(gauge->isHidden());
    }

    // The tray's pause item carries the picture of the state, and its icon's hint says so.
    void trayShowsThePause() {
        auto w = Open();
        auto* item = w->tray().Tray_PauseZadanVse;
        auto* icon = w->findChild<QSystemTrayIcon*>("TrayIcon");
        QVERIFY(!item->icon().isNull());
        w->runControl().PauzaVseSmena();
        QCOMPARE(item->text(), QStringLiteral("На паузе все"));
        QCOMPARE(icon->toolTip(), QStringLiteral("Zelvo Dumaris  -  На паузе все"));
        QCOMPARE(item->icon().pixmap(16).toImage(), PauseIcon(true).pixmap(16).toImage());
        w->runControl().PauzaVseSmena();
        QCOMPARE(icon->toolTip(), QStringLiteral("Zelvo Dumaris"));
    }

    void closingTheProgressWindowStopsOnlyTheRunningTask() {
        auto w = Open();
        for (const char* t : {"t1", "t2", "t3"})
            for (int i = 0; i < 301; ++i)
                dir_->Write(std::string(t) + "/" + std::to_string(i), "x");
        App& app = w->app();
        for (const char* t : {"t1", "t2", "t3"}) {
            auto q = std::make_unique<QueuedRun>();
            q->Otkuda = *dir_ / t;
            q->Kuda = *dir_ / "d";
            app.LisZapusk.push_back(std::move(q));
        }
        CloseDuringFirstTaskFs fs(*w);
        files_.Use(&fs);
        ZapuskOcheredi(app, PassStart::ByUser, {});
        QCOMPARE(app.LisZadany.size(), std::size_t{3});
        QVERIFY(app.LisZadany[0]->Puti.find("Синхронизация прервана") != std::string::npos);
        for (const char* t : {"t2", "t3"}) {
            std::size_t n = 0;
            for (const auto& e :
                 std::filesystem::directory_iterator(*dir_ / ("d/" + std::string(t)))) {
                (void)e;
                ++n;
            }
            QCOMPARE(n, std::size_t{301});
        }
        QVERIFY(!w->progressWindow().isVisible());
    }
};

}  // namespace zd::test

QTEST_MAIN(zd::test::MainWindowTest)
#include "main_window_test.moc"
