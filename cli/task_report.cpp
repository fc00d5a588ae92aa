#include "cli/task_report.h"

#include "core/formatting.h"
#include "sync/scan.h"

namespace zd::cli {

ReportCollector::ReportCollector(App& app, PlanShower showPlan)
    : app_(app), showPlan_(std::move(showPlan)) {
    app_.observer.analysed = [this](const QueuedRun& t, const std::string& result, bool passed) {
        Analysed(t, result, passed);
    };
    app_.observer.finished = [this](const QueuedRun& t, const AListZadany& entry) {
        Finished(t, entry);
    };
}

ReportCollector::~ReportCollector() {
    app_.observer = {};
}

void ReportCollector::Expect(const QueuedRun& task) {
    TaskReport r;
    r.source = task.Otkuda;
    r.dest = task.Kuda;
    r.copy = PapkaRaboty(app_.opt, task);
    r.display = TekstPuti(task.Otkuda, task.Kuda, true);
    std::lock_guard lock(mutex_);
    index_[&task] = reports_.size();
    reports_.push_back(std::move(r));
}

std::vector<TaskReport> ReportCollector::Take() {
    std::lock_guard lock(mutex_);
    index_.clear();
    return std::move(reports_);
}

TaskReport* ReportCollector::Find(const QueuedRun& task) {
    const auto it = index_.find(&task);
    return it == index_.end() ? nullptr : &reports_[it->second];
}

void ReportCollector::Analysed(const QueuedRun& task, const std::string& result, bool passed) {
    std::lock_guard lock(mutex_);
    TaskReport* r = Find(task);
    if (!r) return;
    if (passed && showPlan_) showPlan_(task, r->copy);
    r->analysed = true;
    r->passedChecks = passed;
    r->otherDrive = task.Proverka.failure == CheckFailure::OtherDrive;
    (passed ? r->analysisResult : r->checkMessage) = result;
    r->extra = {task.kud, task.kudRzm};
    r->fresh = {task.kei, task.keiRzm};
    r->changed = {task.kzm, task.kzmRzm};
    r->leftOut = {task.leftOut, task.leftOutBytes};
}

void ReportCollector::Finished(const QueuedRun& task, const AListZadany& entry) {
    const bool stopped = app_.run.PrervatVse || !app_.run.SyncIdet;
    std::lock_guard lock(mutex_);
    TaskReport* r = Find(task);
    if (!r) return;
    r->finished = true;
    r->result = entry.Puti;
    r->deleted = {task.kud, task.kudRzm};
    r->added = {task.kei, task.keiRzm};
    r->replaced = {task.kzm, task.kzmRzm};
    r->failed = entry.Sboi;
    r->seconds = entry.Vrem > 0 ? entry.Vrem * kSecPerDay : 0.0;
    const bool hadWork = r->extra.files + r->fresh.files + r->changed.files > 0;
    r->interrupted = hadWork && stopped;
    // The task is freed after this call; its address may come back for another.
    index_.erase(&task);
}

}  // namespace zd::cli
