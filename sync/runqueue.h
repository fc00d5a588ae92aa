// The run queue: every synchronisation goes through ZapuskOcheredi, which analyses the queued
// tasks, asks once when the user started the run, and runs the rest in the interface thread or
// in one worker thread per task.
#pragma once

#include <string>

#include "core/app.h"

namespace zd {

// Runs the queued tasks; text names the task of a one-task pass (empty: each names its own).
void ZapuskOcheredi(App& app, PassStart start, const std::string& text);
void VklElementy(App& app, bool enable);
// Runs a queued task of a pass that start began: here in one-thread mode, else in a thread.
void ZapuskZadan(App& app, QueuedRun* task, PassStart start);
void PokazProgress(App& app);
// No pass of the queue in progress and no worker thread left: every run has ended.
bool ProgonyZakoncheny(const App& app);

}  // namespace zd
