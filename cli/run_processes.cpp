#include "cli/run_processes.h"

#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>

namespace zd::cli {

namespace {

[[noreturn]] void RunChild(const std::function<void()>& run) {
    // A process group of its own: a terminal's Ctrl-C reaches the service alone, which passes
    // the stop on once (a second signal would end the run without cleaning up).
    ::setpgid(0, 0);
    int status = 0;
    try {
        run();
    } catch (const std::exception& e) {
        std::cerr << "zelvo-sync: " << e.what() << std::endl;
        status = 70;
    }
    std::cout.flush();
    // Nothing of the service's state is torn down here: its threads do not exist in this
    // process, and its destructors would wait for them.
    ::_exit(status);
}

std::string EndText(int status) {
    if (WIFSIGNALED(status))
        return std::string("zelvo-sync: a run ended by signal ") + ::strsignal(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
        return "zelvo-sync: a run ended with status " + std::to_string(WEXITSTATUS(status));
    return {};
}

}  // namespace

bool RunProcesses::Start(const std::function<void()>& run) {
    // What the buffers hold would otherwise be written twice.
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) RunChild(run);
    // The system call itself: this C library declares its wrapper without C linkage.
    posix::UniqueFd ended(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    if (!ended) {
        // Without a descriptor to wait on, the run is waited for here: it still runs once.
        const int err = errno;
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (const std::string text = EndText(status); !text.empty()) std::cout << text << std::endl;
        errno = err;
        return true;
    }
    children_.push_back({pid, std::move(ended)});
    return true;
}

std::vector<int> RunProcesses::Fds() const {
    std::vector<int> fds;
    for (const Child& c : children_)
        fds.push_back(c.ended.get());
    return fds;
}

std::vector<std::string> RunProcesses::Ended() {
    std::vector<std::string> lines;
    for (auto it = children_.begin(); it != children_.end();) {
        int status = 0;
        if (::waitpid(it->pid, &status, WNOHANG) != it->pid) {
            ++it;
            continue;
        }
        if (std::string text = EndText(status); !text.empty()) lines.push_back(std::move(text));
        it = children_.erase(it);
    }
    return lines;
}

void RunProcesses::StopAll() {
    for (const Child& c : children_)
        ::kill(c.pid, SIGTERM);
    for (const Child& c : children_) {
        while (::waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    children_.clear();
}

}  // namespace zd::cli
