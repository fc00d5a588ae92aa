// Benchmark harness: the desktop program's main window mirrors one folder into another as a
// scheduled task would, in the interface thread or in a worker thread, and prints the time it
// took and the longest stall of the event loop meanwhile. The window is built exactly as the
// program builds it (offscreen), so the Qt bridge, the progress window and the history run too.
//
//   zd-gui-mirror main|threads SOURCE DESTINATION
//
// Prints "seconds=S stall_ms=M" and the history row of the run.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/clock.h"
#include "platform/linux_filesystem.h"
#include "shell/main_window.h"
#include "sync/runqueue.h"
#include "ui/dialogs.h"

namespace {

// The longest time between two ticks of a 5 ms timer: how long the event loop was held.
class StallMeter {
  public:
    StallMeter() {
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, since_.restart()); });
        timer_.start(5);
        since_.start();
    }
    qint64 LongestMs() const { return longest_; }

  private:
    QTimer timer_;
    QElapsedTimer since_;
    qint64 longest_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    if (argc != 4 || (std::string(argv[1]) != "main" && std::string(argv[1]) != "threads")) {
        std::fprintf(stderr, "usage: zd-gui-mirror main|threads SOURCE DESTINATION\n");
        return 2;
    }
    const std::string progDir =
        std::filesystem::temp_directory_path() /
        ("zd-gui-mirror-" + std::to_string(QCoreApplication::applicationPid()));
    std::filesystem::create_directories(progDir);
    zd::SystemClock clock;
    zd::ScriptedDialogs dialogs;
    {
        zd::LinuxFileSystem fs;
        zd::TAAForm1 window(clock, dialogs, fs, progDir, QString::fromStdString(progDir));
        window.show();
        zd::App& app = window.app();
        app.opt.OsnPotok = std::string(argv[1]) == "main";
        auto task = std::make_unique<zd::QueuedRun>();
        task->Otkuda = argv[2];
        task->Kuda = argv[3];
        app.LisZapusk.push_back(std::move(task));

        StallMeter stalls;
        QElapsedTimer took;
        took.start();
        zd::ZapuskOcheredi(app, zd::PassStart::Scheduled, {});
        // The event loop waits for its events, as the program's does, until the workers end.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (app.workers.Running() == 0) loop.quit();
        });
        poll.start(5);
        loop.exec();
        const double seconds = static_cast<double>(took.nsecsElapsed()) / 1e9;
        std::printf("seconds=%.3f stall_ms=%lld\n", seconds, stalls.LongestMs());
        std::printf("%s\n", app.LisZadany.back()->Puti.c_str());
    }
    std::filesystem::remove_all(progDir);
    return 0;
}
