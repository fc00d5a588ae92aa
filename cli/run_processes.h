// The scheduler service's runs, each in a child process of its own: the copy code and the
// libraries a run loads (the desktop's D-Bus among them) never come into the service, which so
// stays small while it waits for weeks, and a run that crashes ends that run only.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/posix_util.h"

namespace zd::cli {

class RunProcesses {
  public:
    // Starts run in a child process, which ends when run returns. False (errno kept) when no
    // child could be made: nothing ran.
    bool Start(const std::function<void()>& run);
    bool Running() const { return !children_.empty(); }
    // Descriptors that become readable when a child ended (for poll), in the order of Ended.
    std::vector<int> Fds() const;
    // Collects the children that ended; returns a line for each that did not end normally.
    std::vector<std::string> Ended();
    // Asks every child to stop its run (SIGTERM, once: their own handling cancels the copy in
    // progress) and waits until all have ended.
    void StopAll();

  private:
    struct Child {
        pid_t pid;
        posix::UniqueFd ended;  // a pidfd
    };
    std::vector<Child> children_;
};

}  // namespace zd::cli
