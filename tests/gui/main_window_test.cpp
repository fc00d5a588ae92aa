// The main window: start-up language and page, the save question on closing, the End and
// Home keys, starting hidden without a notification area, and a main-thread run whose
// progress window is closed during the first of three tasks.
#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "core/datafile.h"
#include "core/helpers.h"
#include "platform/linux_filesystem.h"
#include "shell/main_window.h"
#include "sync/runqueue.h"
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
    QString Tab(TAAForm1& w, int i) {
        return w.findChild<QTabWidget*>("PageControl")->tabText(i).trimmed();
    }

  private slots:
    void init() {
        dir_ = std::make_unique<TempDir>();
        dialogs_.answers.clear();
        dialogs_.shown.clear();
        files_.Use(nullptr);
    }

    void firstStartIsRussianOnTheSyncPage() {
        auto w = Open();
        QCOMPARE(Tab(*w, 0), QString("Синхронизация"));
        QCOMPARE(w->findChild<QTabWidget*>("PageControl")->currentIndex(), 0);
        QVERIFY(w->app().opt == Options{});
    }

    void dataFileLanguageWinsOverYazikTxt() {
        std::ofstream(dir_->path() + "/yazik.txt") << '\x01';
        auto first = Open();
        QCOMPARE(first->app().strtab(1), std::string("Увага"));  // Belarusian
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

    void endAndHomeActOnTheActiveWindowOnly() {
        auto w = Open();
        auto* edit = w->findChild<QLineEdit*>("Edit_Otkuda");
        QVERIFY(edit);
        w->findChild<QTabWidget*>("PageControl")->setCurrentIndex(1);
        edit->setText("/abc");
        edit->setFocus();
        edit->setCursorPosition(1);
        QTest::keyClick(edit, Qt::Key_End);
        QVERIFY(w->app().run.PrervatVse);
        QCOMPARE(edit->cursorPosition(), 1);  // the key never reached the field
        QTest::keyClick(edit, Qt::Key_Home);
        QVERIFY(w->app().run.PauzaVse);
        QTest::keyClick(edit, Qt::Key_Home);
        QVERIFY(!w->app().run.PauzaVse);
    }

    void startsVisibleWithoutANotificationArea() {
        SaveData(0, true);
        auto w = Open();
        QVERIFY(w->app().opt.VTray);
        QVERIFY(w->isVisible());  // offscreen there is no tray to hide into
    }

    void closingTheProgressWindowStopsOnlyTheRunningTask() {
        auto w = Open();
        for (const char* t : {"t1", "t2", "t3"})
            for (int i = 0; i < 301; ++i)
                dir_->Write(std::string(t) + "/" + std::to_string(i), "x");
        App& app = w->app();
        for (const char* t : {"t1", "t2", "t3"}) {
            auto q = std::make_unique<AListZadan>();
            InitZadan(*q, false);
            q->Otkuda = *dir_ / t;
            q->Kuda = *dir_ / "d";
            app.LisZapusk.push_back(std::move(q));
        }
        CloseDuringFirstTaskFs fs(*w);
        files_.Use(&fs);
        ZapuskOcheredi(app, true, false, {});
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
