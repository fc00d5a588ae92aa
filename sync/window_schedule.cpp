/*
 * Decides at each tick whether this window runs the schedule: it takes the lock, keeps it, or
 * gives it up once a service waits and the runs are finished. A tick that returns true also
 * records the time as the last pass.
 */
#include "sync/window_schedule.h"

#include "sync/runqueue.h"
#include "sync/unattended.h"

namespace zd {

WindowSchedule::WindowSchedule(App& app, const std::string& dataFile, const std::string& lockFolder)
    : app_(app), lock_(dataFile, lockFolder) {}

bool WindowSchedule::Tick() {
    const bool first = firstTick_;
    firstTick_ = false;
    if (lock_.Held() && lock_.ServiceRunning() && ProgonyZakoncheny(app_)) {
        lock_.Release();  // the service waits for it
        return false;
    }
    if (!lock_.Held()) {
        if (lock_.ServiceRunning() || !lock_.TryTake()) return false;
        // A lock taken on the very first tick leaves the start-up run alone; one taken later must
        // not repeat what the previous holder did.
        if (!first) {
            if (const auto last = lock_.LastPass()) {
                OtmetitSdelannye(app_, *last);
            } else {
                app_.run.ZapuskVseNaStarte = false;
            }
        }
    }
    lock_.SetLastPass(app_.clock.Now());
    return true;
}

}  // namespace zd
