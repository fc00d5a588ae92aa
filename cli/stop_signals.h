// SIGINT, SIGTERM and SIGHUP stop a run cleanly, as the "abort all" command of the desktop program
// does: the copy in progress is cancelled between chunks and leaves no temporary file. A
// second signal ends the program at once.
#pragma once

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

#include "core/runstate.h"

namespace zd::cli {

class StopSignals {
  public:
    // Blocks the signals in the calling thread and so in every thread it starts later: make
    // this before the engine starts any thread. A watcher thread reads them from a signalfd.
    // onStop, when given, is called (on the watcher thread) when the first signal comes.
    explicit StopSignals(RunState& run, std::function<void()> onStop = {});
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool Received() const { return received_; }

  private:
    void Watch();

    RunState& run_;
    std::function<void()> onStop_;
    sigset_t set_{};
    int signalFd_ = -1;
    int wakeFd_ = -1;  // an eventfd that ends the watcher
    std::atomic<bool> received_{false};
    std::thread watcher_;
};

}  // namespace zd::cli
