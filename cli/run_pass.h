// One pass of the run queue over the tasks zelvo-sync was asked to run, or its dry run.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cli/task_report.h"
#include "cli/terminal_bridge.h"
#include "core/app.h"

namespace zd::cli {

// Runs the tasks as one manual pass (display is the pass's path text, empty for saved tasks)
// and reports on each in order, from the events of bridge, app's. A dry run only analyses them; its
// App's file system is one that changes nothing on disk (ReadOnlyFs). showPlan, when set, gets each
// task that passed its analysis, with its copy, before the question is asked.
std::vector<TaskReport> RunTasks(App& app, TerminalBridge& bridge,
                                 std::vector<std::unique_ptr<QueuedRun>> tasks,
                                 const std::string& display, bool dryRun,
                                 const PlanShower& showPlan = {});

}  // namespace zd::cli
