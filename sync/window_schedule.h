// The desktop program's share of the schedule: it runs the schedule only while it holds the
// scheduler lock of its data file, never beside a scheduler service (zelvo-sync --schedule),
// and hands the schedule over to a service between runs. See platform/scheduler_lock.h.
#pragma once

#include <string>

#include "core/app.h"
#include "platform/scheduler_lock.h"

namespace zd {

class WindowSchedule {
  public:
    WindowSchedule(App& app, const std::string& dataFile, const std::string& lockFolder);

    // Called at every scheduler tick, before the pass: whether this window runs the schedule
    // now. Taking it over from a service counts the occurrences the service had as run; the
    // start-up run belongs to a window that had the schedule from its first tick.
    bool Tick();

  private:
    App& app_;
    SchedulerLock lock_;
    bool firstTick_ = true;
};

}  // namespace zd
