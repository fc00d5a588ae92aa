// The run queue: every synchronisation goes through ZapuskOcheredi, which analyses the queued
// tasks, asks once when the user started the run, and runs the rest in the interface thread or
// in one worker thread per task.
#pragma once

#include <cstdint>
#include <string>

#include "core/app.h"

namespace zd {

// Who started a pass of the queue: the scheduler (no question is asked), the user, or the user
// repeating runs from the history (their entries are not selected as they are added).
enum class PassStart : std::uint8_t { Scheduled, ByUser, FromHistory };
// Runs the queued tasks; text names the task of a one-task pass (empty: each names its own).
void ZapuskOcheredi(App& app, PassStart start, const std::string& text);
void VklElementy(App& app, bool enable);
void ZapuskZadan(App& app, QueuedRun* task, bool ruch, bool zapLy);
void PokazProgress(App& app);
// No pass of the queue in progress and no worker thread left: every run has ended.
bool ProgonyZakoncheny(const App& app);

}  // namespace zd
