// The run queue LisZapusk as a list: making and queuing a run, taking it out and emptying the
// queue. The run commands, the pass over the queue and a task run use these.
#pragma once

#include <memory>
#include <string>

#include "core/app.h"

namespace zd {

// A task of a source and a destination folder with nothing else set: a pair from the folder
// panes, the history or the command line.
TaskSettings PairTask(const std::string& source, const std::string& dest);
// A run of task for origin, with a copy of its settings. It is stamped with the moment it is
// made (Date and Time), unless the scheduler started it: then it keeps the task's date and time,
// which its report names. configured is the configured task it comes from, if any.
std::unique_ptr<QueuedRun> MakeRun(const App& app, const TaskSettings& task, RunOrigin origin,
                                   AListZadan* configured = nullptr);
// VOchered: appends a run of task (MakeRun) to LisZapusk; nothing while a pass of the run queue
// is in progress. Returns whether it queued.
bool VOchered(App& app, const TaskSettings& task, RunOrigin origin,
              AListZadan* configured = nullptr);
// UbratIzOcheredi: takes the task out of LisZapusk without freeing it; the caller now owns it
// (nothing when it is not queued).
std::unique_ptr<QueuedRun> UbratIzOcheredi(App& app, QueuedRun* task);
// OchistOchered: frees every queued task with its trees and empties LisZapusk.
void OchistOchered(App& app);

}  // namespace zd
