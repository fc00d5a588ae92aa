// One invocation of zelvo-sync: the engine's state with its terminal bridge, and the three
// commands that work on it.
#pragma once

#include "cli/cli_args.h"
#include "cli/readonly_fs.h"
#include "cli/report_output.h"
#include "cli/stop_signals.h"
#include "cli/terminal_bridge.h"
#include "core/app.h"
#include "core/clock.h"
#include "platform/drive_memory.h"
#include "platform/history_journal.h"
#include "platform/linux_filesystem.h"

namespace zd::cli {

class Session {
  public:
    explicit Session(const CliArgs& args);

    // The command the arguments name. A command that runs out of memory ends with a message
    // and kExitNoMemory, once what it was doing has been undone (temporary files removed).
    ExitCode Run();
    ExitCode Mirror();
    ExitCode List();
    ExitCode RunSaved();
    ExitCode History();

  private:
    bool LoadData();  // the --data file; reports why on failure
    void ApplyOptions();
    ExitCode RunAndReport(std::vector<std::unique_ptr<QueuedRun>> tasks,
                          const std::string& display);

    const CliArgs& args_;
    SystemClock clock_;
    TerminalBridge bridge_;
    LinuxFileSystem realFs_;
    ReadOnlyFs readOnlyFs_{realFs_};  // what a dry run works on
    DriveMemory drives_{DefaultDriveMemoryFile()};
    App app_;
    HistoryJournal journal_{StateFolder()};  // where the runs' history entries go
    StopSignals signals_;                    // after app_: it steers app_.run
};

}  // namespace zd::cli
