// The scheduler's decisions and the run commands, without the interface: when a configured
// task is due and one pass over the task list.
#pragma once

#include <string>

#include "core/app.h"

namespace zd {

// Whether the scheduler should queue the task now.
bool JdetSrok(const App& app, const AListZadan& t);

// What one scheduler pass did.
struct TikResult {
    bool removed = false;  // past one-off tasks were taken out of the list (and saved)
    bool queued = false;   // a run of the queue was started
};
// The scheduler pass up to the queuing: remaining times, removal of past one-off tasks,
// queuing of due tasks. The caller runs the queue when queued is set.
TikResult ProhodStatusa(App& app);
// The whole scheduler pass: ProhodStatusa, the run of the queue, the release of removed tasks.
TikResult TikStatus(App& app);
// Whether the close-after-synchronisation rule asks for the close timer now.
bool PoraZakryt(const App& app);

// Takes a configured task out of the list; its record lives on until no run can refer to it.
void UdalitZadan(App& app, std::size_t index);
// Frees the records of removed tasks once no run of the queue is in progress.
void OsvoboditUdalennye(App& app);

// Run all: queues every task that is not paused and runs the queue. True when it ran one.
bool ZapuskVse(App& app);
// Abort all.
void PrervatVseKoman(App& app);

// The status-bar clock: " Сегодня  <weekday>  dd <month> yyyy   hh:nn:ss".
std::string TekstStatus(const App& app);

}  // namespace zd
