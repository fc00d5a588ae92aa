#include "cli/stop_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace zd::cli {

namespace {

// While a stop is in force it is repeated this often, because a pass of the run queue
// clears PrervatVse when it starts.
constexpr int kRepeatMs = 50;

void AbortRun(RunState& run) {
    run.SyncOstanovlena = true;
    run.PrervatVse = true;
    run.SyncIdet = false;
}

// The default action of the signal: the program ends as if it had never caught it.
[[noreturn]] void DieOf(int sig, const sigset_t& set) {
    ::signal(sig, SIG_DFL);
    ::raise(sig);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::_exit(128 + sig);
}

}  // namespace

StopSignals::StopSignals(RunState& run, std::function<void()> onStop)
    : run_(run), onStop_(std::move(onStop)) {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGHUP);  // the terminal was closed
    ::pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    signalFd_ = ::signalfd(-1, &set_, SFD_CLOEXEC);
    wakeFd_ = ::eventfd(0, EFD_CLOEXEC);
    if (signalFd_ >= 0 && wakeFd_ >= 0) {
        try {
            watcher_ = std::thread([this] { Watch(); });
            return;
        } catch (const std::system_error&) {
            // no thread to be had: as without a descriptor
        }
    }
    // Without a watcher the signals keep their default action: the program just ends.
    ::pthread_sigmask(SIG_UNBLOCK, &set_, nullptr);
}

StopSignals::~StopSignals() {
    if (watcher_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
        watcher_.join();
    }
    if (signalFd_ >= 0) ::close(signalFd_);
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void StopSignals::Watch() {
    for (;;) {
        pollfd fds[2] = {{signalFd_, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        const int n = ::poll(fds, 2, received_ ? kRepeatMs : -1);
        if (n > 0 && (fds[1].revents & POLLIN)) return;
        signalfd_siginfo info{};
        if (n > 0 && (fds[0].revents & POLLIN) &&
            ::read(signalFd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            const auto sig = static_cast<int>(info.ssi_signo);
            if (received_) DieOf(sig, set_);
            received_ = true;
            if (onStop_) onStop_();
        }
        if (received_) AbortRun(run_);
    }
}

}  // namespace zd::cli
