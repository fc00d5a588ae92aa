// Folder browser figures: expanding a folder of many subfolders in a pane (time to the first
// rows, to all rows and to the last expand button, longest stall of the event loop), a folder on a
// mount that no longer answers, and a burst of file creations under a watched folder (notifications
// delivered, time to the last one). Run by browser.sh.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "browser/folder_model.h"
#include "browser/folder_panes.h"
#include "tests/support/test_mounts.h"

namespace {

using namespace zd;

// The longest gap between two ticks of a 1 ms timer while the work runs.
class StallMeter {
  public:
    StallMeter() {
        QObject::connect(&tick_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        tick_.start(1);
        since_.start();
    }
    qint64 LongestMs() const { return longest_; }
    // The longest so far, and the count starts again.
    qint64 TakeLongestMs() { return std::exchange(longest_, 0); }

  private:
    QTimer tick_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

TFileSystemMonitor::Post ToEventLoop() {
    return [](std::function<void()> call) {
        QMetaObject::invokeMethod(qApp, std::move(call), Qt::QueuedConnection);
    };
}

// A folder of `folders` subfolders, every other one with a subfolder of its own.
void MakeFolders(const std::string& home, int folders) {
    for (int i = 0; i < folders; ++i) {
        const std::string f = home + "/folder" + std::to_string(i);
        std::filesystem::create_directories(i % 2 ? f + "/sub" : f);
    }
}

// The panes over the folder lister, the first one showing `root` as its first root.
struct ListedPane {
    explicit ListedPane(const std::string& root)
        : edit1(&host),
          edit2(&host),
          panes([] { return false; }, {&host, &edit1}, {&host, &edit2},
                RootSources{"/nonexistent", "/nonexistent", root, "nobody"}),
          view(*panes.TreeView1),
          model(view.Model()),
          lister(panes.Lister()) {
        panes.ZapolnitDiski();
        host.resize(600, 800);
        view.resize(600, 800);
        host.show();
        QApplication::processEvents();
    }
    // The row of `name` below the root.
    QModelIndex Child(const std::string& name) const {
        const auto found = model->NaitiUzel(model->FolderOf(model->index(0, 0)) + "/" + name);
        return found.empty() ? QModelIndex() : found.front();
    }
    bool Listed(const QModelIndex& index) const {
        const CachedFolder* f = lister.Find(model->FolderOf(index));
        return f && f->listed;
    }

    QWidget host;
    QLineEdit edit1, edit2;
    FolderPanes panes;
    FolderPane& view;
    FolderModel* model;
    FolderLister& lister;
};

void ExpandListed(const std::string& work, int folders) {
    const std::string home = work + "/home";
    ListedPane pane(home);
    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    const QModelIndex root = pane.model->index(0, 0);
    pane.view.expand(root);
    qint64 firstRows = -1, allRows = -1, rowsStall = -1;
    const auto probed = [&] {
        const CachedFolder* f = pane.lister.Find(home);
        if (!f || !f->listed) return false;
        return std::all_of(f->entries.begin(), f->entries.end(), [](const ListedEntry& e) {
            return e.subfolders != Subfolders::Unknown;
        });
    };
    while (!probed()) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const int rows = pane.model->rowCount(root);
        if (firstRows < 0 && rows > 0) firstRows = clock.elapsed();
        if (allRows < 0 && rows == folders) {
            allRows = clock.elapsed();
            rowsStall = stalls.TakeLongestMs();
        }
    }
    const qint64 total = clock.elapsed();
    int buttons = 0;
    for (int i = 0; i < pane.model->rowCount(root); ++i)
        buttons += pane.model->hasChildren(pane.model->index(i, 0, root));
    std::printf(
        "lister: expand %d subfolders: %d rows, %d with expand buttons, first rows after %lld ms,"
        " all rows after %lld ms, %lld ms to the last button; longest event-loop stall %lld ms"
        " until all rows, %lld ms after\n",
        folders, pane.model->rowCount(root), buttons, static_cast<long long>(firstRows),
        static_cast<long long>(allRows), static_cast<long long>(total),
        static_cast<long long>(rowsStall), static_cast<long long>(stalls.LongestMs()));
}

// A folder on a mount whose server is stopped (it never answers), expanded through the lister
// while a folder beside it is expanded too.
void ExpandDeadMount(const std::string& work) {
    const std::string dead = work + "/dead", served = work + "/served";
    std::filesystem::create_directories(served + "/inside");
    std::filesystem::create_directories(dead);
    std::filesystem::create_directories(work + "/beside/x");
    std::string why;
    auto mount = test::TestMount::Make(test::DriveKind::Bindfs, dead, served, why);
    if (!mount) {
        std::printf("dead mount: %s (root and bindfs are needed)\n", why.c_str());
        return;
    }
    const pid_t server = mount->BindfsServer();
    ::kill(server, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::seconds(2));  // what the kernel cached runs out
    auto pane = std::make_unique<ListedPane>(work);
    pane->view.expand(pane->model->index(0, 0));
    while (!pane->Listed(pane->model->index(0, 0)))
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    qint64 besideAt = -1;
    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    pane->view.expand(pane->Child("dead"));
    pane->view.expand(pane->Child("beside"));
    while (clock.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (besideAt < 0 && pane->Listed(pane->Child("beside"))) besideAt = clock.elapsed();
    }
    const qint64 stall = stalls.LongestMs();
    clock.restart();
    pane.reset();
    const qint64 gone = clock.elapsed();
    ::kill(server, SIGCONT);
    if (!mount->Unmount()) std::printf("dead mount: %s is still mounted\n", dead.c_str());
    std::printf(
        "lister: a mount that does not answer, expanded: longest event-loop stall %lld ms over"
        " 3 s, a folder beside it listed after %lld ms, the lister gone after %lld ms\n",
        static_cast<long long>(stall), static_cast<long long>(besideAt),
        static_cast<long long>(gone));
}

void Burst(const std::string& work, int files) {
    const std::string folder = work + "/burst";
    std::filesystem::create_directories(folder);
    struct Counter {
        int added = 0, rescans = 0;
        QElapsedTimer last;
        void On(IFileSystemMonitor&, const std::string&, TFileChangeType t) {
            added += t == TFileChangeType::fcAdded;
            rescans += t == TFileChangeType::fcRescan;
            last.start();
        }
    } counter;
    TFileSystemMonitor monitor(ToEventLoop());
    monitor.AddDirectory(folder, false,
                         TMonitorChangeHandler::Bind<Counter, &Counter::On>(&counter), 0x5B);
    QElapsedTimer clock;
    clock.start();
    std::thread maker([&] {
        for (int i = 0; i < files; ++i)
            ::close(::open((folder + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
    });
    qint64 lastAt = 0;
    QElapsedTimer quiet;
    quiet.start();
    // Until every creation was told, or nothing more came for a second.
    while (counter.added < files && quiet.elapsed() < 1000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
        if (counter.last.isValid() && counter.last.elapsed() == 0) quiet.restart();
        if (counter.last.isValid()) lastAt = clock.elapsed() - counter.last.elapsed();
    }
    maker.join();
    std::printf(
        "burst of %d creations: %d additions and %d lost-changes notices delivered,"
        " the last %lld ms after the start\n",
        files, counter.added, counter.rescans, static_cast<long long>(lastAt));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int folders = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int files = argc > 2 ? std::atoi(argv[2]) : 20000;
    // ZD_BENCH_DIR: where the trees go (a tmpfs keeps the figures about the program).
    const char* base = std::getenv("ZD_BENCH_DIR");
    std::string tmpl = std::string(base ? base : "/tmp") + "/zd-browser-bench.XXXXXX";
    const std::string work = ::mkdtemp(tmpl.data());
    MakeFolders(work + "/home", folders);
    ExpandListed(work, folders);
    ExpandDeadMount(work);
    Burst(work, files);
    std::filesystem::remove_all(work);
    return 0;
}
