/*
 * Carries out one command from the parsed arguments. Run picks the command; those that need saved
 * tasks load the data file first, while a plain source and destination pair goes straight to a
 * task built on the spot. Runs of either kind meet in RunAndReport, which adds the command line's
 * exclude patterns, lets the engine work and turns the task reports into output and an exit code.
 * The commands share app_, whose options must be applied before its texts are used.
 */
#include "cli/session.h"

#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "cli/history_print.h"
#include "cli/itemize.h"
#include "cli/pattern_file.h"
#include "cli/run_pass.h"
#include "cli/task_listing.h"
#include "cli/versions_print.h"
#include "core/formatting.h"
#include "platform/data_file_load.h"
#include "sync/new_folders.h"
#include "sync/queue.h"
#include "sync/taskrun.h"
#include "sync/versions.h"

namespace zd::cli {

namespace {

// Each terminal feature depends on the stream it uses: the progress line needs a terminal on
// stderr, questions need one on stdin. With piped input askUser is off even without the assume-yes
// flag.
TerminalSettings SettingsFor(const CliArgs& args, std::function<bool()> stop) {
    TerminalSettings s;
    s.quiet = args.quiet;
    s.progressLine = !args.quiet && ::isatty(STDERR_FILENO);
    s.askUser = !args.assumeYes && ::isatty(STDIN_FILENO);
    s.stopRequested = std::move(stop);
    return s;
}

// The engine takes absolute paths only; "." and ".." are resolved here as well, so that the
// last component names the folder itself ("zelvo-sync . /backup" mirrors into /backup/<name>).
std::string AbsolutePath(const std::string& path) {
    // An empty path stays empty instead of turning into the current folder.
    if (path.empty()) return path;
    if (path.front() == '/') return NormalPath(path);
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    return NormalPath(cwd + "/" + path);
}

}  // namespace

// The stop callback reads app_, which is built after bridge_, so it may be called only once app_
// exists. The cast gives both branches of the file system choice one type; a dry run gets the
// read-only one. signals_ is built last because its watcher thread writes to app_.run.
Session::Session(const CliArgs& args)
    : args_(args),
      bridge_(SettingsFor(args, [this] { return app_.run.PrervatVse.load(); })),
      app_(bridge_, clock_, args.dryRun ? static_cast<FileSystem&>(readOnlyFs_) : realFs_),
      signals_(app_.run) {
    bridge_.Attach(app_.run);
    drives_.acceptNewDrives = args.newDrive;
    app_.drives = &drives_;
    app_.copyThreads = CopyThreadsHere();
    // A dry run leaves the journal callback unset, so it adds no history entries.
    if (!args.dryRun) app_.journal = [this](const AListZadany& e) { journal_.Append(e); };
}

// The order matters: the flags go into app_.opt first, then the strings are loaded for the
// language found there, and the caption is taken from those strings. Callers of LoadData call this
// again afterwards, so that the flags hold over whatever the load left in app_.opt.
void Session::ApplyOptions() {
    ApplyFlags(args_, app_.opt);
    app_.strtab.LoadBuiltin(app_.opt.LangIndex);
    app_.MsgCaption = app_.strtab(kStrAttention);
}

bool Session::LoadData() {
    ApplyOptions();  // a failed load speaks the language asked for
    std::string error;
    if (LoadDataFile(app_, args_.dataFile, error)) return true;
    std::cerr << "zelvo-sync: " << args_.dataFile << ": " << error << '\n';
    return false;
}

// Collects the patterns in full before touching a task, so an unreadable file leaves every task as
// it was. Each task keeps its own patterns first, followed by the direct excludes and then the
// files' patterns in the order given.
bool Session::AddCommandLinePatterns(std::vector<std::unique_ptr<QueuedRun>>& tasks) {
    std::vector<std::string> patterns = args_.excludes;
    for (const std::string& file : args_.excludeFiles) {
        std::string error;
        if (!ReadPatternFile(file, patterns, error)) {
            std::cerr << "zelvo-sync: " << file << ": cannot read the patterns: " << error << '\n';
            return false;
        }
    }
    for (const auto& t : tasks)
        t->excludePatterns.insert(t->excludePatterns.end(), patterns.begin(), patterns.end());
    return true;
}

ExitCode Session::RunAndReport(std::vector<std::unique_ptr<QueuedRun>> tasks,
                               const std::string& display) {
    if (!AddCommandLinePatterns(tasks)) return kExitUsage;
    PlanShower itemize;
    if (args_.itemize) {
        // Prints a task's plan item by item, then one closing entry for what the patterns left
        // out, if anything. The flush puts the whole plan out before the run goes on.
        itemize = [this](const QueuedRun& task, const std::string& copy) {
            const PlanZadan plan = PlanZadachi(app_, task);
            const bool json = args_.json;
            for (const PunktPlana& p : plan) {
                const std::string path = plan.Path(p);
                const bool kept = GoesToVersions(task, p);
                std::cout << (json ? ItemizeJson(p, path, copy, kept) : ItemizeLine(p, path, kept))
                          << '\n';
            }
            if (task.excluded > 0)
                std::cout << (json ? ExcludedJson(task.excluded, copy)
                                   : ExcludedLine(task.excluded))
                          << '\n';
            std::cout << std::flush;
        };
    }
    const std::vector<TaskReport> reports =
        RunTasks(app_, bridge_, std::move(tasks), display, args_.dryRun, itemize);
    bridge_.HideProgressWindow();  // a multi-threaded pass leaves that to its caller
    PrintReports(reports, args_.json);
    // Asks signals_ rather than PrervatVse, because a pass of the run queue clears that flag when
    // it starts, while Received() stays true after the first signal.
    return ExitCodeOf(reports, signals_.Received() || bridge_.Declined());
}

// Modes without a case of their own fall to Mirror. Only bad_alloc is caught; other exceptions go
// on to the caller.
ExitCode Session::Run() {
    try {
        switch (args_.mode) {
            case Mode::List:
                return List();
            case Mode::RunSaved:
                return RunSaved();
            case Mode::History:
                return History();
            case Mode::Versions:
                return Versions();
            default:
                return Mirror();
        }
    } catch (const std::bad_alloc&) {
        std::cerr << "zelvo-sync: " << app_.strtab(kMsgOutOfMemory) << std::endl;
        return kExitNoMemory;
    }
}

// Needs no data file: the one task is made from the two paths. When no number of days is given,
// keepVersionsDays becomes 0, which the reports treat as no versions kept.
ExitCode Session::Mirror() {
    ApplyOptions();
    const std::string source = AbsolutePath(args_.source);
    const std::string dest = AbsolutePath(args_.dest);
    TaskSettings pair = PairTask(source, dest);
    pair.keepVersionsDays = args_.keepVersionsDays.value_or(0);
    std::vector<std::unique_ptr<QueuedRun>> tasks;
    tasks.push_back(MakeRun(app_, pair, RunOrigin::CommandLine));
    return RunAndReport(std::move(tasks), TekstPuti(source, dest, true));
}

ExitCode Session::List() {
    if (!LoadData()) return kExitUsage;
    ApplyOptions();
    for (std::size_t n = 1; n <= app_.LisZadan.size(); ++n)
        std::cout << (args_.json ? TaskListJson(app_, n) : TaskListLine(app_, n)) << '\n';
    std::cout << std::flush;
    if (!args_.quiet) {
        // The notices come after the flush, so the task list is out before them.
        for (const std::string& line : NestingNotices(app_))
            bridge_.Notice("zelvo-sync: " + line);
    }
    return kExitDone;
}

// Picks saved tasks by number, by the run-all flag or both, and makes a run for each pick. The
// pointers in chosen refer to tasks owned by app_.LisZadan, so that list must not change until the
// runs are made. Nothing here drops duplicates: a number given twice makes two runs.
ExitCode Session::RunSaved() {
    if (!LoadData()) return kExitUsage;
    ApplyOptions();
    const std::size_t count = app_.LisZadan.size();
    std::vector<AListZadan*> chosen;
    for (const int n : args_.runNumbers) {
        // Numbers count from 1: with 4 tasks, 4 picks index 3 and 5 is refused. The check comes
        // before any run is made, so one wrong number means that none of the tasks runs.
        if (static_cast<std::size_t>(n) > count) {
            std::cerr << "zelvo-sync: " << args_.dataFile << ": " << app_.strtab(kMsgNoSuchTask)
                      << ' ' << n << " (" << app_.strtab(kStrTasks) << ": " << count << ")\n";
            return kExitUsage;
        }
        chosen.push_back(app_.LisZadan[static_cast<std::size_t>(n) - 1].get());
    }
    if (args_.runAll) {
        // Only the run-all choice skips paused tasks; one named by its number runs even when
        // paused.
        for (const auto& t : app_.LisZadan)
            if (!t->NaPause) chosen.push_back(t.get());
    }
    std::vector<std::unique_ptr<QueuedRun>> tasks;
    for (AListZadan* t : chosen)
        tasks.push_back(MakeRun(app_, *t, RunOrigin::CommandLine, t));
    return RunAndReport(std::move(tasks), {});
}

}  // namespace zd::cli

namespace zd::cli {

ExitCode Session::History() {
    ApplyOptions();
    return PrintHistory(app_, args_.json);
}

ExitCode Session::Versions() {
    // Zero means no saved task was named: the versions are those of the source and destination
    // pair, and the data file is not read.
    if (args_.versionsOf == 0) {
        ApplyOptions();
        PrintVersions(app_, PairTask(AbsolutePath(args_.source), AbsolutePath(args_.dest)),
                      args_.json);
        return kExitDone;
    }
    if (!LoadData()) return kExitUsage;
    ApplyOptions();
    const std::size_t count = app_.LisZadan.size();
    if (static_cast<std::size_t>(args_.versionsOf) > count) {
        std::cerr << "zelvo-sync: " << args_.dataFile << ": " << app_.strtab(kMsgNoSuchTask) << ' '
                  << args_.versionsOf << " (" << app_.strtab(kStrTasks) << ": " << count << ")\n";
        return kExitUsage;
    }
    PrintVersions(app_, *app_.LisZadan[static_cast<std::size_t>(args_.versionsOf) - 1], args_.json);
    return kExitDone;
}

}  // namespace zd::cli
