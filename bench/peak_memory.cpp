// Runs a command and reports its time and the memory of all its processes together:
//
//   zd-peak-memory OUT COMMAND [ARG...]
//
// writes "SECONDS KB PROCESSES" to OUT. KB is the largest sum, over the processes alive at one
// moment, of their peak resident sizes: the command and every process it starts, e.g. rsync's
// two or three. (/usr/bin/time's %M gives one process's peak only; cgroup memory figures count
// the page cache a copy fills.) Every 2 ms the processes are found in /proc and their
// high-water marks (VmHWM) read; a mark only grows, so a sample shortly before a process ends
// holds nearly all of it. A lone process's figure is the exact one from wait4. Pages that
// forked processes still share count in each. Exits with the command's status.
#include <dirent.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>

namespace {

constexpr int kIntervalMs = 2;

// A line "Name:   value kB" of /proc/PID/status as a number; -1 when missing.
long StatusField(pid_t pid, const char* name) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    const std::size_t len = std::strlen(name);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, len, name) == 0 && line.size() > len && line[len] == ':')
            return std::strtol(line.c_str() + len + 1, nullptr, 10);
    return -1;
}

class Tree {
  public:
    // Made before the command starts: the processes there already are none of its own.
    Tree() { others_ = Fresh(); }

    void Add(pid_t root) { peak_[root] = 0; }

    // Finds processes started since the last look and reads every live one's high-water mark.
    void Sample() {
        for (const pid_t pid : Fresh()) {  // parents mostly come before their children
            const long parent = StatusField(pid, "PPid");
            if (parent == ::getpid() || peak_.count(static_cast<pid_t>(parent))) {
                peak_[pid] = 0;
            } else {
                others_.insert(pid);
            }
        }
        long live = 0;
        for (auto& [pid, kb] : peak_) {
            const long hwm = StatusField(pid, "VmHWM");
            if (hwm > kb) kb = hwm;
            if (hwm > 0) live += hwm;
        }
        if (live > sum_) sum_ = live;
    }

    // The exact peak of a command that ran as one process.
    void SetExact(long kb) {
        if (peak_.size() == 1 && kb > sum_) sum_ = kb;
    }
    std::size_t Count() const { return peak_.size(); }
    long Sum() const { return sum_; }

  private:
    // The processes in /proc not seen before.
    std::set<pid_t> Fresh() const {
        std::set<pid_t> fresh;
        if (DIR* proc = ::opendir("/proc")) {
            while (const dirent* e = ::readdir(proc)) {
                const auto pid = static_cast<pid_t>(std::atol(e->d_name));
                if (pid > 0 && !peak_.count(pid) && !others_.count(pid)) fresh.insert(pid);
            }
            ::closedir(proc);
        }
        return fresh;
    }

    std::map<pid_t, long> peak_;
    std::set<pid_t> others_;
    long sum_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUT COMMAND [ARG...]\n", argv[0]);
        return 2;
    }
    // Processes whose parent ends first come to us instead of to init, so they stay found.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    Tree tree;
    const auto start = std::chrono::steady_clock::now();
    const pid_t root = ::fork();
    if (root < 0) return 2;
    if (root == 0) {
        ::execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        ::_exit(127);
    }
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, root, 0));
    tree.Add(root);
    int status = 0;
    rusage usage{};
    for (;;) {
        tree.Sample();
        pollfd p{pidfd, POLLIN, 0};
        if (pidfd < 0) {
            ::usleep(kIntervalMs * 1000);
        } else if (::poll(&p, 1, kIntervalMs) <= 0) {
            continue;
        }
        const pid_t done = ::wait4(root, &status, WNOHANG, &usage);
        if (done == root) break;
    }
    const auto end = std::chrono::steady_clock::now();
    tree.SetExact(usage.ru_maxrss);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }

    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) return 2;
    std::fprintf(out, "%.3f %ld %zu\n", std::chrono::duration<double>(end - start).count(),
                 tree.Sum(), tree.Count());
    std::fclose(out);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}
