// A temporary folder with a source and a destination for running zelvo-sync, and helpers to
// look at trees and to write data files.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/options.h"
#include "tests/cli/cli_process.h"
#include "tests/support/tempdir.h"

namespace zd::test {

using Json = nlohmann::json;

// Each line of text parsed; nothing when a line is not JSON.
std::optional<std::vector<Json>> ParseJsonLines(const std::string& text);

class CliTest : public ::testing::Test {
  protected:
    // Runs the program in the temporary folder.
    CliResult Run(const std::vector<std::string>& args) const {
        return RunCli(args, tmp.path(), scratch);
    }
    // The output of a --json run, one object per line; fails the test when it is not JSON.
    std::vector<Json> RunJson(std::vector<std::string> args, int expectedExit = 0) const;

    TempDir tmp;
    const std::string scratch = tmp / "run";
    const std::string src = tmp / "src";
    const std::string dst = tmp / "dst";
    const std::string copy = dst + "/src";  // where src is mirrored
};

// Every entry under root by relative path: kind, mode, size, time and the content of files;
// the times of folders only with folderTimes (a mirror does not keep them).
std::map<std::string, std::string> Snapshot(const std::string& root, bool folderTimes = true);
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// A file of size bytes (a whole number of MiB) that takes a while to copy.
void WriteBigFile(const std::string& path, std::size_t size);
// Whether folder holds a temporary file of a copy in progress.
bool HasTempFile(const std::string& folder);

struct SavedTask {
    std::string source, dest, note;
    double time = 0;        // fraction of a day
    int date = 0;           // a TDateTime day for a one-off task; 0 for a weekly one
    std::vector<int> days;  // Monday = 1
    bool paused = false;
};

// Writes a data file with these options and tasks into folder; returns its path.
std::string WriteDataFile(const std::string& folder, const Options& opt,
                          const std::vector<SavedTask>& tasks);

}  // namespace zd::test
