/*
 * Turns task reports into output and an exit status. PrintReports takes them in order and sends
 * each one's problems to stderr, then its result line or JSON object to stdout, so messages stay
 * out of the JSON stream. ExitCodeOf goes over the reports on its own and prints nothing.
 */
#include "cli/report_output.h"

#include <cstdio>
#include <iostream>

#include "cli/json_text.h"

namespace zd::cli {

namespace {

// Gives [files,bytes]: 3 files of 4096 bytes in all become [3,4096].
std::string Pair(const Tally& t) {
    return "[" + std::to_string(t.files) + "," + std::to_string(t.bytes) + "]";
}

std::string Failures(const SpisokSboev& failed) {
    std::string out = "[";
    for (const FailedOp& f : failed) {
        // More than the opening bracket means an object is already there, so a comma is due; an
        // empty list gives [].
        if (out.size() > 1) out += ',';
        out += "{\"path\":" + JsonString(f.path) + ",\"op\":" + JsonString(f.op) +
               ",\"error\":" + JsonString(f.error) + "}";
    }
    return out + "]";
}

std::string Seconds(double s) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", s);
    return buf;
}

void PrintProblems(const TaskReport& r) {
    if (!r.passedChecks) std::cerr << "zelvo-sync: " << r.display << ": " << r.checkMessage << '\n';
    if (r.otherDrive)
        std::cerr << "zelvo-sync: if this is the drive to use from now on, run again with "
                     "--new-drive\n";
    for (const FailedOp& f : r.failed)
        std::cerr << "zelvo-sync: " << f.path << ": " << f.op << ": " << f.error << '\n';
}

}  // namespace

// "excluded" is a plain number, while the other counts under "found" and "done" are pairs of files
// and bytes.
std::string TaskJson(const TaskReport& r) {
    return "{\"source\":" + JsonString(r.source) + ",\"dest\":" + JsonString(r.dest) +
           ",\"copy\":" + JsonString(r.copy) + ",\"result\":" + JsonString(r.result) +
           ",\"found\":{\"extra\":" + Pair(r.extra) + ",\"new\":" + Pair(r.fresh) +
           ",\"changed\":" + Pair(r.changed) + ",\"left_out\":" + Pair(r.leftOut) +
           ",\"excluded\":" + std::to_string(r.excluded) +
           ",\"to_versions\":" + Pair(r.toVersions) + "},\"done\":{\"deleted\":" + Pair(r.deleted) +
           ",\"added\":" + Pair(r.added) + ",\"replaced\":" + Pair(r.replaced) +
           ",\"kept\":" + Pair(r.kept) + "},\"failed\":" + Failures(r.failed) +
           ",\"seconds\":" + Seconds(r.seconds) +
           ",\"interrupted\":" + (r.interrupted ? "true" : "false") + "}";
}

void PrintReports(const std::vector<TaskReport>& reports, bool json) {
    for (const TaskReport& r : reports) {
        PrintProblems(r);
        // JSON objects go out one per line with no array around them, so a reader parses the
        // output line by line.
        std::cout << (json ? TaskJson(r) : r.result) << '\n';
    }
    std::cout << std::flush;
}

// The order decides which status wins. Failed checks are sought in all reports before failed
// operations: if the first task has a failed copy and the second did not pass its checks, the
// result is kExitChecksFailed. No reports give kExitDone unless interrupted is set.
ExitCode ExitCodeOf(const std::vector<TaskReport>& reports, bool interrupted) {
    if (interrupted) return kExitInterrupted;
    for (const TaskReport& r : reports)
        if (!r.passedChecks) return kExitChecksFailed;
    for (const TaskReport& r : reports)
        if (!r.failed.empty()) return kExitIncomplete;
    return kExitDone;
}

}  // namespace zd::cli
