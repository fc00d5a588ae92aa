// One queued task from its pre-checks to its report: ProverkaZadan, AnalizZadan, SyncZadan,
// OtchetSync and ObnovRazmery.
#pragma once

#include <cstdint>
#include <string>

#include "core/app.h"

namespace zd {

// The folders a run works on: the task's paths after NormalPath, each followed through its
// symlinks where the source, Kuda or the destination copy itself is one (never inside them).
struct PutiZadachi {
    std::string otkuda;
    std::string kuda;
    std::string kopiya;  // the destination copy
};
PutiZadachi RealnyePuti(const AListZadan& task);
// Whether the destination copy is the source, lies inside it or holds it: mirroring would copy
// the copy into itself at every run, or delete the source's own files as extra.
bool CopyNests(const PutiZadachi& paths);

// Whether the task can be analysed; on failure msg holds the reason. keep leaves a
// destination copy that the check created.
bool ProverkaZadan(App& app, AListZadan& task, bool keep, std::string& msg);
// Analyses a queued task; false when it failed its pre-checks or another run holds its copy.
bool AnalizZadan(App& app, AListZadan& task, const std::string& display, std::string& result);
// What the analysis of task found to do, entry by entry, deletions first, in the order of the
// walks, with the options the run started with (app.Opt()). The analysis only counts: a plan
// costs memory for every entry, so it is made when a front end shows it, from the trees the run
// keeps until it ends, and it points into them.
PlanZadan PlanZadachi(App& app, const AListZadan& task);
void SyncZadan(App& app, AListZadan& task, bool manual, bool fromHistory);
// Queues a popup report; task may be null. when is the moment of the run, the one its history
// row shows: the report's header names it too.
void OtchetSync(App& app, const AListZadan* task, TDateTime when, const std::string& display,
                const std::string& result, std::int64_t deleted, std::int64_t copied,
                TDateTime duration, bool interrupted);
void ObnovRazmery(App& app, AListZadan& task, std::int64_t& sourceTotal, std::int64_t& destTotal);

// A path with trailing "/", "." and ".." components resolved, for comparing two paths.
std::string NormalPath(const std::string& path);

}  // namespace zd
