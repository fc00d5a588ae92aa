// One scheduler at a time for a data file: the desktop program and the scheduler service
// (zelvo-sync --schedule) agree through two lock files in $XDG_RUNTIME_DIR/ZelvoDumaris (the
// state folder when there is no runtime folder), named after the data file:
//   schedule-<id>.lock  held by whichever runs the schedule now. It also holds the moment of
//                       that scheduler's latest pass, so the next one knows which occurrences
//                       were had (OtmetitSdelannye).
//   service-<id>.lock   held by the service for its whole life. The window sees from it that a
//                       service wants the schedule and hands it over between runs.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "core/datetime.h"
#include "platform/posix_util.h"

namespace zd {

// $XDG_RUNTIME_DIR/ZelvoDumaris, created 0700 when needed.
std::string RuntimeFolder();

class SchedulerLock {
  public:
    // dataFile: the data file whose schedule is run; folder: where the lock files live.
    SchedulerLock(const std::string& dataFile, const std::string& folder = RuntimeFolder());

    // The schedule, without waiting; true when this process holds it now.
    bool TryTake();
    // Waits until the schedule is free and takes it; false when that failed.
    bool Take();
    bool Held() const { return held_; }
    // Gives the schedule up, with the moment of this scheduler's latest pass.
    void Release();
    // The moment of the latest pass of whoever held the schedule (read after taking it);
    // nothing when none was written since the runtime folder was made.
    std::optional<TDateTime> LastPass() const;
    void SetLastPass(TDateTime moment);

    // The service's own lock, for its whole life; false when another service has it.
    bool TakeService();
    // Whether a service is running for this data file (it holds its lock).
    bool ServiceRunning() const;

    // In a child process: closes its copies of the lock files' descriptors without unlocking
    // (an unlock would free the parent's locks, which share them). A parent that dies leaves
    // the locks free although the child still runs.
    void Forget();

    const std::string& SchedulePath() const { return schedulePath_; }

  private:
    bool Open();

    std::string schedulePath_;
    std::string servicePath_;
    posix::UniqueFd schedule_;
    posix::UniqueFd service_;
    std::atomic<bool> held_{false};  // set by a thread that waited in Take()
};

}  // namespace zd
