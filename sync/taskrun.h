// One queued task from its pre-checks to its report: ProverkaZadan, AnalizZadan, SyncZadan,
// OtchetSync and ObnovRazmery.
#pragma once

#include <cstdint>
#include <string>

#include "core/app.h"

namespace zd {

// The folders a run of the task works on (PutiZadachi in core/records.h).
PutiZadachi RealnyePuti(const TaskSettings& task);
// Whether the destination copy is the source, lies inside it or holds it: mirroring would copy
// the copy into itself at every run, or delete the source's own files as extra.
bool CopyNests(const PutiZadachi& paths);

// Whether a task can be analysed on paths (its folders as RealnyePuti resolves them), or why
// not. keep leaves a destination copy that the check created.
CheckResult ProverkaZadan(App& app, const TaskSettings& task, const PutiZadachi& paths, bool keep);
// The message for a refused run, in the current language ("" when it passed).
std::string TekstProverki(const App& app, const CheckResult& check);
// Analyses a queued task (its folders resolved into task.Puti first); false when it failed its
// pre-checks or another run holds its copy.
bool AnalizZadan(App& app, QueuedRun& task, const std::string& display, std::string& result);
// What the analysis of task found to do, entry by entry, deletions first, in the order of the
// walks, with the options the run started with (app.Opt()). The analysis only counts: a plan
// costs memory for every entry, so it is made when a front end shows it, from the trees the run
// keeps until it ends, and it points into them.
PlanZadan PlanZadachi(App& app, const QueuedRun& task);
void SyncZadan(App& app, QueuedRun& task, bool manual, bool fromHistory);
// Queues a popup report; task may be null. when is the moment of the run, the one its history
// row shows: the report's header names it too.
void OtchetSync(App& app, const QueuedRun* task, TDateTime when, const std::string& display,
                const std::string& result, std::int64_t deleted, std::int64_t copied,
                TDateTime duration, bool interrupted);
// Measures the folders of a run (on task.Puti) into its SizeO and SizeK and adds them to the
// totals; a side that fails the pre-checks is -1 and adds nothing.
void ObnovRazmery(App& app, QueuedRun& task, std::int64_t& sourceTotal, std::int64_t& destTotal);
// The same for a configured task, on its folders as they resolve now.
void ObnovRazmery(App& app, AListZadan& task, std::int64_t& sourceTotal, std::int64_t& destTotal);

// A path with trailing "/", "." and ".." components resolved, for comparing two paths.
std::string NormalPath(const std::string& path);

}  // namespace zd
