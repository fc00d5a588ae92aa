// The desktop program: the progress window and the main window, then the event loop.
#include <QApplication>
#include <clocale>
#include <ctime>

#include "core/clock.h"
#include "platform/drive_memory.h"
#include "platform/history_journal.h"
#include "platform/linux_filesystem.h"
#include "platform/scheduler_lock.h"
#include "shell/main_window.h"
#include "tasks/taskbar_progress.h"
#include "ui/dialogs.h"

// The services are declared before the window, which is handed references to them, so they are
// destroyed after it.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Zelvo Dumaris");
    QGuiApplication::setDesktopFileName(zd::kDesktopFileId);
    tzset();
    zd::SystemClock clock;
    zd::MessageBoxDialogs dialogs;
    zd::LinuxFileSystem fs;
    zd::DriveMemory drives(zd::DefaultDriveMemoryFile());
    drives.askForNewDrive = true;
    zd::TAAForm1 window(clock, dialogs, fs);
    // The constructor has already set ProgDir and loaded the data; Start comes last, when the
    // journal, the schedule and the drive memory are in place.
    window.UseUnattended(zd::StateFolder(), zd::RuntimeFolder());
    window.app().drives = &drives;
    window.Start();
    return QApplication::exec();
}
