// Running zelvo-sync in a child process: stdin from /dev/null, stdout and stderr captured,
// HOME and the XDG folders pointed into a folder of the test, no session bus.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace zd::test {

struct CliResult {
    int exitCode = -1;  // -1 when the program did not exit normally
    std::string out, err;
};

class CliProcess {
  public:
    // Starts the program in cwd; its home and output files live in scratch.
    CliProcess(const std::vector<std::string>& args, const std::string& cwd,
               const std::string& scratch);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    void Signal(int sig) const;
    pid_t Pid() const { return pid_; }
    CliResult Wait();
    // What it has written so far, standard output then error: for the message of a failed wait.
    std::string OutputSoFar() const;

  private:
    pid_t pid_ = -1;
    std::string outPath_, errPath_;
};

inline CliResult RunCli(const std::vector<std::string>& args, const std::string& cwd,
                        const std::string& scratch) {
    return CliProcess(args, cwd, scratch).Wait();
}

// The environment a child gets: this process's, with HOME and XDG_* under home.
std::vector<std::string> ChildEnvironment(const std::string& home);

}  // namespace zd::test
