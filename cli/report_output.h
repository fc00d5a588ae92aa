// Printing the reports of a run: a line (or a JSON object) per task on stdout, problems on
// stderr, and the exit status they add up to.
#pragma once

#include <string>
#include <vector>

#include "cli/task_report.h"

namespace zd::cli {

enum ExitCode : int {
    kExitDone = 0,
    kExitChecksFailed = 1,
    kExitUsage = 2,
    kExitInterrupted = 3,
    kExitIncomplete = 4,
    kExitNoMemory = 5,
};

std::string TaskJson(const TaskReport& r);

// Prints every report; problems go to stderr whatever the quiet setting.
void PrintReports(const std::vector<TaskReport>& reports, bool json);

// interrupted: a stop signal came, or the question was answered no.
ExitCode ExitCodeOf(const std::vector<TaskReport>& reports, bool interrupted);

}  // namespace zd::cli
