/*
 * Carries a list of tasks through a real pass or through analysis alone and returns their reports.
 * RunTasks sets up a ReportCollector before anything starts, lets Run or DryRun work, then takes
 * the reports and fills in the result text that is still due. Run gives the tasks to the app's
 * queue, while DryRun only looks at them.
 */
#include "cli/run_pass.h"

#include "core/formatting.h"
#include "sync/queue.h"
#include "sync/runqueue.h"
#include "sync/taskrun.h"

namespace zd::cli {

namespace {

void Run(App& app, std::vector<std::unique_ptr<QueuedRun>> tasks, const std::string& display) {
    {
        // The block releases the lock before the pass starts, so it is not held while the queue is
        // worked through.
        std::lock_guard lock(app.listMutex);
        for (auto& t : tasks)
            app.LisZapusk.push_back(std::move(t));
    }
    // A stop may have come before the start. The tasks are queued by now, so the queue goes to
    // OchistOchered and no pass begins.
    if (app.run.PrervatVse) {
        OchistOchered(app);
        return;
    }
    ZapuskOcheredi(app, PassStart::ByUser, display);
    if (app.opt.OsnPotok) return;
    app.workers.Wait();
    // An exception does not leave its thread by itself: the one kept by the workers is thrown
    // again here, and RunTasks then ends without returning reports.
    if (const std::exception_ptr error = app.workers.TakeError()) std::rethrow_exception(error);
}

// Analyses each task as a run would (app.fs changes nothing).
void DryRun(App& app, const std::vector<std::unique_ptr<QueuedRun>>& tasks) {
    for (const auto& t : tasks) {
        if (app.run.PrervatVse) return;
        std::string result;
        // The text in result is dropped; the line of a dry run is built later from the collected
        // report.
        AnalizZadan(app, *t, TekstPuti(t->Otkuda, t->Kuda, true), result);
    }
}

std::string Found(const App& app, const TaskReport& r) {
    const auto item = [&](int name, const Tally& t) {
        return app.strtab(name) + " = " + std::to_string(t.files) + FormatRazmerSkob(app, t.bytes);
    };
    std::string found = app.strtab(kStrFound) + ": " + item(134, r.extra) + ", " +
                        item(135, r.fresh) + ", " + item(136, r.changed);
    if (r.excluded > 0)
        found += ", " + app.strtab(kStrExcluded) + " = " + std::to_string(r.excluded);
    return found;
}

std::string DryRunLine(const App& app, const TaskReport& r) {
    if (!r.passedChecks) return r.display + "  -  " + r.checkMessage;
    std::string line = r.display;
    if (!r.analysisResult.empty()) line += "  -  " + r.analysisResult;
    return line + "  -  " + Found(app, r);
}

}  // namespace

std::vector<TaskReport> RunTasks(App& app, TerminalBridge& bridge,
                                 std::vector<std::unique_ptr<QueuedRun>> tasks,
                                 const std::string& display, bool dryRun,
                                 const PlanShower& showPlan) {
    ReportCollector collector(app, bridge, showPlan);
    // Must come before Run, which takes the tasks away.
    for (const auto& t : tasks)
        collector.Expect(*t);
    if (dryRun) {
        DryRun(app, tasks);
    } else {
        Run(app, std::move(tasks), display);
    }
    std::vector<TaskReport> reports = collector.Take();
    for (TaskReport& r : reports) {
        // When a dry run is stopped early, the tasks not yet analysed fall to the second branch
        // and are reported as aborted.
        if (dryRun && r.analysed) {
            r.result = DryRunLine(app, r);
        } else if (!r.finished) {
            // Stopped, or the question was answered no, before the task's turn came.
            r.result = r.display + "  -  " + app.strtab(kMsgRunAborted);
            r.interrupted = true;
        }
    }
    return reports;
}

}  // namespace zd::cli
