/*
 * Starts the program with fork and execve and collects its exit status and output. The constructor
 * prepares arguments, environment and output files, Wait reaps the child and reads the files, and
 * the destructor kills and reaps a child nobody waited for. pid_ carries this state: it is
 * positive while a child is still to be reaped. As output goes to files and not pipes, the child
 * cannot block on a full pipe, and OutputSoFar can read while it runs.
 */
#include "tests/cli/cli_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace zd::test {

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The pointers borrow the strings' buffers, so the vector must stay alive and unchanged until
// execve. The null at the end is how execve finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// The = belongs to each name, so HOME= matches but a variable such as HOMEPAGE does not.
bool Overridden(const std::string& entry) {
    for (const char* name : {"HOME=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_STATE_HOME=",
                             "XDG_RUNTIME_DIR=", "DBUS_SESSION_BUS_ADDRESS=", "GIO_USE_VFS="})
        if (entry.starts_with(name)) return true;
    return false;
}

}  // namespace

std::vector<std::string> ChildEnvironment(const std::string& home) {
    std::vector<std::string> env;
    // Inherited values are dropped before the new ones are added; otherwise the child would have
    // two entries for one name and might read the old one.
    for (char** e = environ; *e; ++e)
        if (!Overridden(*e)) env.emplace_back(*e);
    env.push_back("HOME=" + home);
    env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
    env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
    env.push_back("XDG_STATE_HOME=" + home + "/.local/state");
    env.push_back("XDG_RUNTIME_DIR=" + home + "/run");
    // Their own session bus, which only a test that starts a bus daemon there has: a child
    // never reaches the desktop of whoever runs the tests.
    env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + home + "/run/bus");
    env.push_back("GIO_USE_VFS=local");
    return env;
}

CliProcess::CliProcess(const std::vector<std::string>& args, const std::string& cwd,
                       const std::string& scratch)
    : outPath_(scratch + "/stdout"), errPath_(scratch + "/stderr") {
    std::filesystem::create_directories(scratch + "/home");
    std::vector<std::string> argv{ZELVO_SYNC_BIN};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = ChildEnvironment(scratch + "/home");
    const std::vector<char*> argp = Pointers(argv), envp = Pointers(env);
    // Close-on-exec applies to these descriptors but not to the copies dup2 makes, so the program
    // starts with just 0, 1 and 2 from here.
    const int in = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (in < 0 || out < 0 || err < 0) throw std::runtime_error("cannot open child files");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // The child leaves by _exit, so it neither flushes the parent's buffered output a second
        // time nor runs its destructors. A failed chdir or execve shows up in Wait as exit code
        // 127.
        if (::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::execve(argp[0], argp.data(), envp.data());
        ::_exit(127);
    }
    ::close(in);
    ::close(out);
    ::close(err);
    if (pid_ < 0) throw std::runtime_error("fork failed");
}

CliProcess::~CliProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

void CliProcess::Signal(int sig) const {
    ::kill(pid_, sig);
}

std::string CliProcess::OutputSoFar() const {
    return ReadAll(outPath_) + ReadAll(errPath_);
}

CliResult CliProcess::Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    // Tells the destructor that the child is already reaped; its number may by now belong to
    // another process.
    pid_ = -1;
    CliResult r;
    // After death by a signal there is no exit code, and exitCode keeps its -1.
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.out = ReadAll(outPath_);
    r.err = ReadAll(errPath_);
    return r;
}

}  // namespace zd::test
