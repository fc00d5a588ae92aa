// zelvo-sync --schedule: the saved tasks of a data file run at their times without the window.
// The process sleeps in one poll() until the next moment a scheduler pass has work (a timer),
// the data file is saved again (inotify), the schedule becomes free (another scheduler let it
// go), a run ended or a stop signal comes. The passes decide here; each run of the queue they
// start goes on in a child process (RunProcesses).
#pragma once

#include <memory>

#include "cli/cli_args.h"
#include "cli/report_output.h"
#include "cli/run_processes.h"
#include "cli/service_bridge.h"
#include "cli/stop_signals.h"
#include "core/app.h"
#include "core/clock.h"
#include "platform/data_file_watch.h"
#include "platform/history_journal.h"
#include "platform/linux_filesystem.h"
#include "platform/posix_util.h"
#include "platform/scheduler_lock.h"

namespace zd::cli {

class ScheduleService {
  public:
    explicit ScheduleService(const CliArgs& args);
    ExitCode Run();

  private:
    struct Handover;

    void Log(const std::string& line);
    // Reads the data file (again); what was read before stays when it cannot be read.
    void Load();
    void WaitForSchedule();
    // The schedule became this process's: a takeover skips what the other scheduler had.
    void Started(bool takeover);
    void Pass();
    // Runs the queue the pass filled in a child; here when no child can be had.
    void StartRun();
    void RunEnded();
    void ArmTimer(TDateTime wake);

    SystemClock clock_;
    ServiceBridge bridge_;
    LinuxFileSystem fs_;
    App app_;
    HistoryJournal journal_;
    std::string dataFile_;
    std::shared_ptr<Handover> handover_;
    posix::UniqueFd stopFd_;
    posix::UniqueFd timerFd_;
    DataFileWatch watch_;
    TDateTime lastPass_ = 0;
    RunProcesses runs_;
    StopSignals signals_;  // last: it blocks the signals before any thread starts
};

ExitCode RunSchedule(const CliArgs& args);

}  // namespace zd::cli
