// The scheduler without the window's one-second timer: when a pass is worth making, and which
// occurrences another scheduler (or this one, before the tasks were read again) already had.
#pragma once

#include <optional>

#include "core/app.h"

namespace zd {

// The latest moment at or before now at which the task was set to run (its date and time, or
// its time on one of its weekdays within the last week); nothing when there is none.
std::optional<TDateTime> PoslednyiSrok(const AListZadan& t, TDateTime now);

// The tasks whose latest occurrence lies at or before done count as run (BilZadan), so that a
// scheduler taking over from another, whose last pass was at done, does not run them again;
// the start-up run belongs to the first scheduler and is over.
void OtmetitSdelannye(App& app, TDateTime done);

// The next moment at which a scheduler pass has something to do: half a minute before each
// task's next occurrence (the pass clears BilZadan in the minute before it) and a second after
// it (the task is due in the minute after). Infinity when no task has a time to come.
TDateTime SledProhod(App& app);

}  // namespace zd
