// The command line of zelvo-sync: what the user asked for, checked for sense, and the
// option flags applied over the engine's options. Its mistakes are told in English, like the
// --help text they point to (and before --lang is known); what a run says comes from the
// string table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/options.h"

namespace zd::cli {

enum class Mode { Mirror, List, RunSaved, Schedule, History, Versions, Help, Version };

struct CliArgs {
    Mode mode = Mode::Mirror;
    std::string source, dest;     // Mirror
    std::string dataFile;         // List, RunSaved, Schedule (optional there)
    std::vector<int> runNumbers;  // RunSaved, 1-based; empty with runAll
    // Versions: the saved task (1-based; with dataFile), or 0 for the pair source, dest.
    int versionsOf = 0;
    bool runAll = false;

    bool dryRun = false;
    bool assumeYes = false;
    bool json = false;
    bool quiet = false;
    bool itemize = false;
    // Mirror into whatever drive the copy's folder is on now, and expect that one from now
    // on (the copy was mirrored to another drive last time).
    bool newDrive = false;

    // Flags over the options (the defaults, or those of the data file).
    bool noDelete = false;
    bool trash = false;
    bool onlyFiles = false;
    bool random = false;
    bool randomAll = false;
    bool hidden = false;
    bool threads = false;
    std::optional<int> maxSizeMb;
    // Mirror: days to keep what the run replaces or deletes, in the versions folder.
    std::optional<int> keepVersionsDays;
    std::optional<int> lang;
    // Patterns the run leaves out on top of a saved task's: --exclude PATTERN, in order, and
    // the files of --exclude-from FILE (read when the run starts).
    std::vector<std::string> excludes;
    std::vector<std::string> excludeFiles;
};

struct ParsedArgs {
    CliArgs args;
    std::string error;  // set when the command line makes no sense

    bool ok() const { return error.empty(); }
};

ParsedArgs ParseArgs(const std::vector<std::string>& argv);

// Sets what the flags ask for; options no flag names stay as they are.
void ApplyFlags(const CliArgs& args, Options& opt);

const char* UsageText();

}  // namespace zd::cli
