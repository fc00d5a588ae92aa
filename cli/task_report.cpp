/*
 * Builds one report per queued task from events that may come on several threads. Expect must come
 * before a task's events, since events for unknown tasks are ignored; Analysed then fills in the
 * forecast, Finished the outcome, and Take hands the reports over. The mutex guards the reports
 * and the index that finds them by task address.
 */
#include "cli/task_report.h"

#include "core/formatting.h"
#include "sync/scan.h"

namespace zd::cli {

ReportCollector::ReportCollector(App& app, TerminalBridge& bridge, PlanShower showPlan)
    : app_(app), bridge_(bridge), showPlan_(std::move(showPlan)) {
    bridge_.Collect(this);
}

ReportCollector::~ReportCollector() {
    bridge_.Collect(nullptr);
}

void ReportCollector::Expect(const QueuedRun& task) {
    TaskReport r;
    r.source = task.Otkuda;
    r.dest = task.Kuda;
    r.copy = PapkaRaboty(app_.opt, task);
    r.display = TekstPuti(task.Otkuda, task.Kuda, true);
    std::lock_guard lock(mutex_);
    // Stores a position, not a pointer, because reports_ may move its elements as it grows.
    index_[&task] = reports_.size();
    reports_.push_back(std::move(r));
}

std::vector<TaskReport> ReportCollector::Take() {
    std::lock_guard lock(mutex_);
    // The positions mean nothing once the reports are moved out; a later event then finds no
    // report.
    index_.clear();
    return std::move(reports_);
}

TaskReport* ReportCollector::Find(const QueuedRun& task) {
    const auto it = index_.find(&task);
    return it == index_.end() ? nullptr : &reports_[it->second];
}

void ReportCollector::Analysed(const RunAnalysed& analysed) {
    const QueuedRun& task = analysed.run;
    const bool passed = analysed.passed;
    std::lock_guard lock(mutex_);
    TaskReport* r = Find(task);
    if (!r) return;
    // Called under mutex_, so plans from different threads do not mix. The callback must not call
    // back into this collector, or it would deadlock.
    if (passed && showPlan_) showPlan_(task, r->copy);
    r->analysed = true;
    r->passedChecks = passed;
    r->otherDrive = task.Proverka.failure == CheckFailure::OtherDrive;
    (passed ? r->analysisResult : r->checkMessage) = analysed.result;
    r->extra = {task.kud, task.kudRzm};
    r->fresh = {task.kei, task.keiRzm};
    r->changed = {task.kzm, task.kzmRzm};
    r->leftOut = {task.leftOut, task.leftOutBytes};
    r->excluded = task.excluded;
    // Both deleted and replaced files count: 2 extra and 3 changed make 5.
    if (task.keepVersionsDays > 0)
        r->toVersions = {task.kud + task.kzm, task.kudRzm + task.replacedBytes};
}

void ReportCollector::Finished(const RunEnd& end) {
    const QueuedRun& task = end.run;
    const AListZadany& entry = *end.entry;
    const bool stopped = app_.run.PrervatVse || !app_.run.SyncIdet;
    std::lock_guard lock(mutex_);
    TaskReport* r = Find(task);
    if (!r) return;
    r->finished = true;
    r->result = entry.Puti;
    r->deleted = {task.kud, task.kudRzm};
    r->added = {task.kei, task.keiRzm};
    r->replaced = {task.kzm, task.kzmRzm};
    r->kept = {entry.kept, entry.keptBytes};
    r->failed = entry.Sboi;
    // Vrem is in days: 0.001 gives about 86 seconds.
    r->seconds = entry.Vrem > 0 ? entry.Vrem * kSecPerDay : 0.0;
    // Uses the analysis tallies, so a stop during a task with nothing to do does not mark it
    // interrupted.
    const bool hadWork = r->extra.files + r->fresh.files + r->changed.files > 0;
    r->interrupted = hadWork && stopped;
    // The task is freed after this call; its address may come back for another.
    index_.erase(&task);
}

}  // namespace zd::cli
