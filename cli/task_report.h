// What zelvo-sync reports about each task of a run, gathered from the terminal bridge's run
// events while the queued tasks still exist.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/terminal_bridge.h"
#include "core/app.h"

namespace zd::cli {

struct Tally {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

struct TaskReport {
    std::string source, dest;
    std::string copy;     // the folder the files go to
    std::string display;  // "source  ->  dest"
    std::string result;   // the line printed for the task (the history entry's text)
    bool analysed = false;
    bool passedChecks = true;
    std::string checkMessage;        // why the checks failed
    bool otherDrive = false;         // the copy would land on another drive than last time
    std::string analysisResult;      // what the analysis said ("folders are identical", ...)
    Tally extra, fresh, changed;     // found by the analysis
    Tally leftOut;                   // differing files the size limit kept out of the run
    std::int64_t excluded = 0;       // source entries the patterns left out
    Tally toVersions;                // of those, what the run is to move into the versions
    Tally deleted, added, replaced;  // done by the run
    Tally kept;                      // moved into the versions folder by the run
    SpisokSboev failed;
    double seconds = 0;
    bool finished = false;  // the run gave it a history entry
    bool interrupted = false;
};

// Shows what an analysed task's run will do; copy is where it does it.
using PlanShower = std::function<void(const QueuedRun& task, const std::string& copy)>;

// Collects the runs' events the bridge hands over, for as long as it exists. Called on the
// threads that work on the tasks.
class ReportCollector {
  public:
    ReportCollector(App& app, TerminalBridge& bridge, PlanShower showPlan = {});
    ~ReportCollector();
    ReportCollector(const ReportCollector&) = delete;
    ReportCollector& operator=(const ReportCollector&) = delete;

    // A queued task to report on; reports come out in the order of these calls.
    void Expect(const QueuedRun& task);
    std::vector<TaskReport> Take();

    // A task's analysis: what the run would do.
    void Analysed(const RunAnalysed& analysed);
    // A task's run ended: its counts say what was done and the entry's Sboi what failed.
    void Finished(const RunEnd& end);

  private:
    TaskReport* Find(const QueuedRun& task);  // under mutex_

    App& app_;
    TerminalBridge& bridge_;
    PlanShower showPlan_;
    std::mutex mutex_;
    std::vector<TaskReport> reports_;
    std::unordered_map<const QueuedRun*, std::size_t> index_;
};

}  // namespace zd::cli
