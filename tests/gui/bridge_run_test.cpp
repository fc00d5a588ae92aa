// A queue of several tasks in one-thread-per-task mode through the main window's real Qt
// bridge: the mirrors are made, every task's history row and popup report arrive, the progress
// reaches 100 % (and no more often than the bridge lets it), and the progress window closes
// itself at the end. The ThreadSanitizer step of scripts/test.sh runs this test too.
#include <QApplication>
#include <QtTest>
#include <filesystem>

#include "platform/linux_filesystem.h"
#include "shell/main_window.h"
#include "sync/runqueue.h"
#include "tasks/popup_window.h"
#include "tasks/progress_window.h"
#include "tests/support/fakes.h"
#include "tests/support/tempdir.h"

namespace zd::test {

namespace {

constexpr int kTasks = 3;
constexpr int kFiles = 320;  // over 300 entries: a large run, which opens the progress window
constexpr int kFolders = 8;

std::size_t CountFiles(const std::filesystem::path& folder) {
    std::size_t n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        n += e.is_regular_file() ? 1u : 0u;
    return n;
}

}  // namespace

class BridgeRunTest : public QObject {
    Q_OBJECT

  private slots:
    void workerThreadsReportThroughTheWindow() {
        TempDir dir;
        for (int t = 0; t < kTasks; ++t)
            for (int i = 0; i < kFiles; ++i)
                dir.Write("t" + std::to_string(t) + "/sub" + std::to_string(i % kFolders) + "/" +
                              std::to_string(i),
                          std::string(static_cast<std::size_t>(1 + i % 50), 'x'));
        FakeClock clock;
        ScriptedDialogs dialogs;
        LinuxFileSystem fs;
        TAAForm1 w(clock, dialogs, fs, dir.path(), QString::fromStdString(dir.path()));
        w.show();
        App& app = w.app();
        QVERIFY(w.bridge().Unconnected().isEmpty());
        app.opt.OsnPotok = false;

        QElapsedTimer took;
        int percents = 0, lastPercent = -1;
        bool windowShown = false;
        connect(&w.bridge(), &QtBridge::progressPercent, this, [&](int p) {
            ++percents;
            lastPercent = p;
            windowShown = windowShown || app.run.ProgressWindowShown;
        });
        for (int t = 0; t < kTasks; ++t) {
            auto q = std::make_unique<QueuedRun>();
            q->Otkuda = dir / ("t" + std::to_string(t));
            q->Kuda = dir / "d";
            std::lock_guard lock(app.listMutex);
            app.LisZapusk.push_back(std::move(q));
        }
        took.start();
        ZapuskOcheredi(app, PassStart::Scheduled, {});
        QTRY_VERIFY_WITH_TIMEOUT(app.workers.Running() == 0, 120000);
        QTRY_COMPARE_WITH_TIMEOUT(w.popupWindow().Count(), kTasks, 10000);
        QTRY_COMPARE(lastPercent, 100);
        // At most one delivery per interval, besides the first.
        QVERIFY(percents <= 2 + took.elapsed() / QtBridge::kProgressEveryMs);
        QVERIFY(windowShown);
        QTRY_VERIFY(!w.progressWindow().isVisible());
        QVERIFY(!app.run.ProgressWindowShown);

        std::lock_guard lock(app.listMutex);
        QCOMPARE(app.LisZadany.size(), std::size_t{kTasks});
        const std::string added = app.strtab(kStrAdded) + " = " + std::to_string(kFiles + kFolders);
        for (const PLisZadany& h : app.LisZadany)
            QVERIFY2(h->Puti.find(added) != std::string::npos, h->Puti.c_str());
        for (int t = 0; t < kTasks; ++t)
            QCOMPARE(CountFiles(dir / ("d/t" + std::to_string(t))), std::size_t{kFiles});
    }
};

}  // namespace zd::test

QTEST_MAIN(zd::test::BridgeRunTest)
#include "bridge_run_test.moc"
