// The run preview on a big tree: the analysis that fills the plan, opening the preview window
// over it (to its first paint) and sorting it. Run by preview.sh.
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/linux_filesystem.h"
#include "sync/taskrun.h"
#include "tasks/run_preview.h"
#include "ui/qt_bridge.h"

namespace {

using namespace zd;

// files empty files in folders folders below root/src; root/dst/src holds every tenth of them
// with other contents, and one extra file per folder.
void MakeTree(const std::string& root, int files, int folders) {
    for (int i = 0; i < files; ++i) {
        // The remainder deals the files out in turn: with 2000 folders, files 5 and 2005 both go
        // into /d5.
        const std::string folder = "/d" + std::to_string(i % folders);
        const std::string name = folder + "/file" + std::to_string(i) + ".dat";
        std::filesystem::create_directories(root + "/src" + folder);
        std::ofstream(root + "/src" + name);
        // With the default 100000 files and 2000 folders this holds for 10000 files, and because
        // 2000 is a multiple of 10 they fall into only 200 folders. Each of those gets its
        // extra.txt written 50 times over, so 200 extra files remain.
        if (i % 10 == 0) {
            std::filesystem::create_directories(root + "/dst/src" + folder);
            // Three bytes against an empty source file, so the two differ in size as well as in
            // time.
            std::ofstream(root + "/dst/src" + name) << "old";
            std::ofstream(root + "/dst/src" + folder + "/extra.txt") << "mine";
        }
    }
}

// Taken from nanoseconds because elapsed() counts whole milliseconds only.
double Ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication qapp(argc, argv);
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int folders = argc > 2 ? std::atoi(argv[2]) : 2000;
    const std::string root = argc > 3 ? argv[3] : "/tmp/zd-preview-bench";
    // Remains of an earlier run would change the counts. Whatever the third argument names is
    // deleted here and again at the end, so it must be a scratch path.
    std::filesystem::remove_all(root);
    QElapsedTimer t;
    t.start();
    MakeTree(root, files, folders);
    std::printf("tree: %d files in %d folders, made in %.0f ms\n", files, folders, Ms(t));

    MessageBoxDialogs dialogs;
    QtBridge bridge(dialogs);
    SystemClock clock;
    LinuxFileSystem fs;
    App app(bridge, clock, fs);
    QueuedRun task;
    task.Otkuda = root + "/src";
    task.Kuda = root + "/dst";
    std::string result;
    t.restart();
    AnalizZadan(app, task, "", result);
    const double analysis = Ms(t);
    std::printf("analysis (scan of both sides and the three counting walks): %.0f ms\n", analysis);
    std::printf("counted: %d extra, %d new, %d changed\n", task.kud, task.kei, task.kzm);

    // Not restarted before the window opens, so the "opened and painted" figure includes making
    // the plan.
    t.restart();
    RunPreview preview(app, {&task}, app.opt, nullptr);
    std::printf("plan made: %zu entries, %.1f MB, %.0f ms\n", preview.plan().size(),
                static_cast<double>(preview.plan().Bytes()) / 1e6, Ms(t));
    preview.show();
    while (!preview.isVisible())
        QApplication::processEvents();
    QApplication::processEvents();
    // repaint() paints at once, where update() would only queue it, so the painting is inside the
    // measured time.
    preview.findChild<QTableView*>()->viewport()->repaint();
    std::printf("preview opened and painted: %.0f ms\n", Ms(t));

    for (int column : {PlanModel::kPut, PlanModel::kRazmer, PlanModel::kVremya}) {
        t.restart();
        preview.model()->sort(column, Qt::DescendingOrder);
        // Runs the events the sort has queued, so that they count towards its time.
        QApplication::processEvents();
        std::printf("sorted by column %d: %.0f ms\n", column, Ms(t));
    }
    // Let go while the tree still exists, not when task leaves scope after remove_all.
    task.Zamok.reset();
    std::filesystem::remove_all(root);
    return 0;
}
