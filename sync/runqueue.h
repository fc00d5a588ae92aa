// The run queue: every synchronisation goes through ZapuskOcheredi, which analyses the queued
// tasks, asks once when the user started the run, and runs the rest in the interface thread or
// in one worker thread per task.
#pragma once

#include <string>

#include "core/app.h"

namespace zd {

void ZapuskOcheredi(App& app, bool ruch, bool zapLy, const std::string& text);
void VklElementy(App& app, bool enable);
void ZapuskZadan(App& app, AListZadan* task, bool ruch, bool zapLy);
void PokazProgress(App& app);
// Takes the task out of LisZapusk without freeing it; the caller now owns it.
std::unique_ptr<AListZadan> UbratIzOcheredi(App& app, AListZadan* task);
void OchistOchered(App& app);

// Worker threads of multi-threaded mode still running (tests and shutdown wait for zero).
int RunningWorkers();
// No pass of the queue in progress and no worker thread left: every run has ended.
bool ProgonyZakoncheny(const App& app);
void WaitForWorkers();

}  // namespace zd
