// The run queue: every synchronisation goes through ZapuskOcheredi, which analyses the queued
// tasks, asks once when the user started the run, and runs the rest in the interface thread or
// in one worker thread per task.
#pragma once

#include <string>

#include "core/app.h"

namespace zd {

void ZapuskOcheredi(App& app, bool ruch, bool zapLy, const std::string& text);
void VklElementy(App& app, bool enable);
void ZapuskZadan(App& app, QueuedRun* task, bool ruch, bool zapLy);
void PokazProgress(App& app);
// No pass of the queue in progress and no worker thread left: every run has ended.
bool ProgonyZakoncheny(const App& app);

}  // namespace zd
