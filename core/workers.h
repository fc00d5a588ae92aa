// The worker threads of multi-threaded runs, one per task. The threads stay joinable: whoever
// owns this object (the App) waits for every one of them when it goes, so no thread outlives
// the state it works on.
#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace zd {

class Workers {
  public:
    Workers() = default;
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
    ~Workers() { Wait(); }

    // Runs work in a thread of its own; here and now when the system gives no thread.
    void Start(std::function<void()> work);
    // How many have not ended yet.
    int Running() const;
    // Returns when none runs any more.
    void Wait();
    // What the first work that failed threw (out of memory), taken once; null when none did.
    std::exception_ptr TakeError();

  private:
    // Joins the threads that have ended (under mutex_).
    void JoinEnded(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::list<std::thread> threads_;
    std::vector<std::list<std::thread>::iterator> endedThreads_;
    int running_ = 0;
    std::exception_ptr error_;
};

}  // namespace zd
