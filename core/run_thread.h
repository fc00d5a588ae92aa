// A helper thread of a run. A thread the system will not give (too many, or no memory for its
// stack) is no failure of the run: Start says so and the caller does the work itself, with
// fewer threads. What the work throws (out of memory) is carried to the thread that joins it,
// so that the whole run unwinds (its temporary files removed) instead of ending at once.
#pragma once

#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

namespace zd {

class RunThread {
  public:
    RunThread() = default;
    ~RunThread() {
        if (thread_.joinable()) thread_.join();
    }
    RunThread(const RunThread&) = delete;
    RunThread& operator=(const RunThread&) = delete;

    // Runs a copy of work on a thread of its own; false (nothing run) when no thread could be
    // had.
    template <class Work>
    bool Start(const Work& work) {
        try {
            thread_ = std::thread([this, work = Work(work)]() mutable {
                try {
                    work();
                } catch (...) {
                    error_ = std::current_exception();
                }
            });
            return true;
        } catch (const std::system_error&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    // Waits for the work to end and throws what it threw.
    void Join() {
        if (thread_.joinable()) thread_.join();
        if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
    }

  private:
    std::thread thread_;
    std::exception_ptr error_;
};

}  // namespace zd
