/*
 * Builds runs and moves them in and out of LisZapusk, which owns them while they are queued and is
 * touched here only under app.listMutex.
 */
#include "sync/queue.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace zd {

TaskSettings PairTask(const std::string& source, const std::string& dest) {
    TaskSettings pair;
    pair.Otkuda = source;
    pair.Kuda = dest;
    return pair;
}

std::unique_ptr<QueuedRun> MakeRun(const App& app, const TaskSettings& task, RunOrigin origin,
                                   AListZadan* configured) {
    auto run = std::make_unique<QueuedRun>();
    // Copies only the settings part; the run's own fields keep their initial values.
    static_cast<TaskSettings&>(*run) = task;
    run->OsnZadan = configured;
    if (origin != RunOrigin::Scheduler) {
        const TDateTime now = app.clock.Now();
        // The whole part is the day and the fraction the time: 45000.75 gives Date 45000 and Time
        // 0.75.
        run->Date = static_cast<std::int32_t>(std::floor(now));
        run->Time = now - std::floor(now);
    }
    return run;
}

bool VOchered(App& app, const TaskSettings& task, RunOrigin origin, AListZadan* configured) {
    if (app.run.OcheredIdet) return false;
    auto run = MakeRun(app, task, origin, configured);
    std::lock_guard lock(app.listMutex);
    app.LisZapusk.push_back(std::move(run));
    return true;
}

std::unique_ptr<QueuedRun> UbratIzOcheredi(App& app, QueuedRun* task) {
    std::lock_guard lock(app.listMutex);
    auto& q = app.LisZapusk;
    const auto it =
        std::find_if(q.begin(), q.end(), [&](const auto& p) { return p.get() == task; });
    // Tasks are matched by address, so a run that has already left the queue gives null.
    if (it == q.end()) return nullptr;
    auto owned = std::move(*it);
    q.erase(it);
    return owned;
}

void OchistOchered(App& app) {
    std::lock_guard lock(app.listMutex);
    app.LisZapusk.clear();
}

}  // namespace zd
