/*
 * Spreads the copying of new folders over a bounded number of helper threads, counted in
 * app.run.CopyHelpers. Run gives each job a QueuedRun part of its own, so the counters need no
 * lock, and a job that gets no helper runs in the calling thread. Finish joins the helpers in
 * order and adds the parts up.
 */
#include "sync/new_folders.h"

#include <algorithm>

namespace zd {

int CopyThreadsHere() {
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

bool NewFolderCopies::Allowed(const App& app) {
    return app.copyThreads > 1 && !app.bridge.OnUiThread();
}

bool NewFolderCopies::TakeHelper() {
    int busy = app_.run.CopyHelpers;
    // The walking thread is counted too, so copyThreads 4 allows three helpers; a failed exchange
    // reloads busy and the limit is checked again.
    while (busy < app_.copyThreads - 1)
        if (app_.run.CopyHelpers.compare_exchange_weak(busy, busy + 1)) return true;
    return false;
}

void NewFolderCopies::Run(Job job) {
    auto& p = *pending_.emplace_back(std::make_unique<Pending>());
    p.part.Links = task_.Links;
    p.part.historyRow = task_.historyRow;
    p.part.copyFs = task_.copyFs;
    if (!TakeHelper()) {
        job(p.part);
        return;
    }
    // The helper is given back however the job ends.
    struct GiveBack {
        std::atomic<int>& helpers;
        ~GiveBack() { helpers -= 1; }
    };
    const bool started = p.helper.Start(InRun(app_, [this, &p, job] {
        const GiveBack back{app_.run.CopyHelpers};
        job(p.part);
    }));
    if (started) return;
    // No thread started, so GiveBack will not run and the slot is returned here.
    app_.run.CopyHelpers -= 1;
    job(p.part);
}

void NewFolderCopies::Finish() {
    std::exception_ptr error;
    for (const auto& p : pending_) {
        try {
            p->helper.Join();
        } catch (...) {
            if (!error) error = std::current_exception();
        }
        const QueuedRun& part = p->part;
        task_.kud += part.kud;
        task_.kudRzm += part.kudRzm;
        task_.kei += part.kei;
        task_.keiRzm += part.keiRzm;
        task_.kzm += part.kzm;
        task_.kzmRzm += part.kzmRzm;
        task_.kudPap += part.kudPap;
        task_.keiPap += part.keiPap;
        task_.Sboi.insert(task_.Sboi.end(), part.Sboi.begin(), part.Sboi.end());
    }
    // Cleared so that a second Finish, as from the destructor, adds nothing twice.
    pending_.clear();
    if (error) std::rethrow_exception(error);
}

}  // namespace zd
